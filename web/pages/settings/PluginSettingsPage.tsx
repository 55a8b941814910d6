import { NativePluginManager } from './plugins/NativePluginManager';

export function PluginSettingsPage() {
  return (
    <main className="mx-auto flex max-w-3xl flex-col gap-6 p-8">
      <h1 className="text-2xl font-semibold">Plugins</h1>
      <NativePluginManager />
    </main>
  );
}
