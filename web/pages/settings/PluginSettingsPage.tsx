import { PublicHeader } from '../layout/PublicHeader';
import { NativePluginManager } from './plugins/NativePluginManager';
import { WebPluginOrigins } from './plugins/WebPluginOrigins';

/** "/settings/plugins": open without sign-in, so the desktop app's plug-in set-up works before an account exists. */
export function PluginSettingsPage() {
  return (
    <div className="min-h-screen bg-canvas text-fg">
      <title>Plugins · Quorvale</title>
      <PublicHeader back={{ to: '/settings', label: 'Back to settings' }} />
      <main id="main-content" className="mx-auto flex max-w-3xl flex-col gap-6 px-6 py-8">
        <h1 className="text-2xl font-semibold">Plugins</h1>
        <NativePluginManager />
        <WebPluginOrigins />
      </main>
    </div>
  );
}
