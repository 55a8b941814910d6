import { useId, useState, type FormEvent } from 'react';
import { Label } from 'radix-ui';
import { nativePlugins, listFailures } from '../../../services/native/catalogue';
import { catalogue } from '../../../services/native/catalogueStore';
import { scanPlugins, scanSummary } from '../../../services/native/pluginScan';
import { isDesktop } from '../../../services/native/shellBridge';
import { showNotice } from '../../../ui/notices';
import { Button } from '../../../ui/Button';
import { usePluginCatalogue } from './usePluginCatalogue';

/** The native half of the plug-in manager: installed CLAP plug-ins, scan failures, extra folders. */
export function NativePluginManager() {
  const current = usePluginCatalogue();
  const [scanning, setScanning] = useState(false);
  const [folder, setFolder] = useState('');
  const folderInputId = useId();
  const desktop = isDesktop();
  const plugins = nativePlugins(current);
  const failures = listFailures(current);

  async function scan() {
    setScanning(true);
    try {
      const outcome = await scanPlugins();
      if (outcome.ok) showNotice({ kind: 'success', ...scanSummary(outcome) });
      else showNotice({ kind: 'error', title: 'Could not scan for plugins', description: outcome.error });
    } finally {
      setScanning(false);
    }
  }

  function addFolder(event: FormEvent) {
    event.preventDefault();
    catalogue.addSearchPath(folder);
    setFolder('');
  }

  return (
    <section aria-labelledby="installed-plugins" className="flex flex-col gap-4">
      <header className="flex items-start justify-between gap-4">
        <div>
          <h2 id="installed-plugins" className="text-lg font-semibold">
            Installed plugins
          </h2>
          <p className="text-sm text-neutral-400">
            CLAP plugins already on this computer. They are applied when you export or bounce, not during live playback.
          </p>
        </div>
        {desktop && (
          <Button variant="primary" onClick={() => void scan()} disabled={scanning}>
            {scanning ? 'Scanning…' : 'Scan'}
          </Button>
        )}
      </header>

      {!desktop ? (
        <p className="rounded border border-neutral-800 p-3 text-sm text-neutral-300">
          Plugins installed on your computer need the Quorvale desktop app — a browser tab cannot load native code. Web
          Audio Modules, below, work here and on the desktop.
        </p>
      ) : plugins.length === 0 ? (
        <p className="text-sm text-neutral-400">
          {current.lastScan === undefined
            ? 'Scan to find CLAP plugins installed on this computer.'
            : 'No CLAP plugins found. If yours are installed somewhere unusual, add the folder below.'}
        </p>
      ) : (
        <ul aria-label="Installed plugins" className="divide-y divide-neutral-800 rounded border border-neutral-800">
          {plugins.map((plugin) => (
            <li key={plugin.uid} className="flex items-center justify-between px-3 py-2 text-sm">
              <span>
                <span className="font-medium">{plugin.name}</span>
                <span className="text-neutral-400"> · {plugin.vendor}</span>
              </span>
              <span className="text-xs uppercase text-neutral-500">
                {plugin.format} {plugin.isInstrument ? 'instrument' : 'effect'}
              </span>
            </li>
          ))}
        </ul>
      )}

      {failures.length > 0 && (
        <section aria-labelledby="plugin-failures" className="flex flex-col gap-2">
          <h3 id="plugin-failures" className="text-sm font-semibold">
            Could not be loaded
          </h3>
          <ul className="flex flex-col gap-1">
            {failures.map((failure) => (
              <li
                key={failure.path}
                className="flex items-center justify-between gap-3 rounded bg-neutral-900 px-3 py-2"
              >
                <span className="min-w-0 text-sm">
                  <span className="block truncate font-mono text-xs">{failure.path}</span>
                  <span className="block text-red-300">{failure.error}</span>
                </span>
                {failure.quarantined && <Button onClick={() => catalogue.retryBundle(failure.path)}>Try again</Button>}
              </li>
            ))}
          </ul>
        </section>
      )}

      <section aria-labelledby="extra-folders" className="flex flex-col gap-2">
        <h3 id="extra-folders" className="text-sm font-semibold">
          <Label.Root htmlFor={folderInputId}>Extra folders to search</Label.Root>
        </h3>
        <form onSubmit={addFolder} className="flex gap-2">
          <input
            id={folderInputId}
            value={folder}
            onChange={(event) => setFolder(event.target.value)}
            placeholder="/path/to/plugins"
            className="h-8 flex-1 rounded border border-neutral-700 bg-neutral-900 px-2 text-sm"
          />
          <Button type="submit">Add</Button>
        </form>
        <ul className="flex flex-wrap gap-2">
          {current.searchPaths.map((path) => (
            <li key={path} className="flex items-center gap-1 rounded-full bg-neutral-800 py-0.5 pl-3 pr-1 text-xs">
              <span className="font-mono">{path}</span>
              <button
                type="button"
                aria-label={`Stop searching ${path}`}
                onClick={() => catalogue.removeSearchPath(path)}
                className="rounded-full px-1.5 text-neutral-400 hover:bg-neutral-700 hover:text-neutral-100"
              >
                ×
              </button>
            </li>
          ))}
        </ul>
      </section>
    </section>
  );
}
