import { Link } from 'react-router';
import { buttonClasses } from '../../ui/Button';
import { BackIcon } from '../../ui/icons';
import { Wordmark } from '../../ui/Wordmark';
import { NativePluginManager } from './plugins/NativePluginManager';

/** "/settings/plugins": open without sign-in, so the desktop app's plug-in set-up works before an account exists. */
export function PluginSettingsPage() {
  return (
    <div className="min-h-screen bg-canvas text-fg">
      <title>Plugins · Quorvale</title>
      <header className="flex h-12 items-center gap-4 border-b border-line bg-panel px-4">
        <Link to="/" aria-label="Quorvale home" className="rounded-md">
          <Wordmark />
        </Link>
        <Link to="/settings" className={buttonClasses('ghost', 'sm', 'ml-auto')}>
          <BackIcon aria-hidden />
          Back to settings
        </Link>
      </header>
      <main id="main-content" className="mx-auto flex max-w-3xl flex-col gap-6 px-6 py-8">
        <h1 className="text-2xl font-semibold">Plugins</h1>
        <NativePluginManager />
      </main>
    </div>
  );
}
