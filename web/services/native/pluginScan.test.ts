import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { emptyCatalogue } from './catalogue';
import { installFakeShell } from '../../tests/support/fakeShell';

// Each test gets a fresh module, and with it a fresh catalogue read from the stubbed storage.
async function load() {
  vi.resetModules();
  const scan = await import('./pluginScan');
  const store = await import('./catalogueStore');
  return { ...scan, ...store };
}

function memoryStorage(initial: Record<string, string> = {}) {
  const items = new Map(Object.entries(initial));
  return {
    items,
    getItem: (key: string) => items.get(key) ?? null,
    setItem: (key: string, value: string) => void items.set(key, value),
    removeItem: (key: string) => void items.delete(key),
  };
}

let storage: ReturnType<typeof memoryStorage>;

beforeEach(() => {
  storage = memoryStorage();
  vi.stubGlobal('localStorage', storage);
});

afterEach(() => {
  delete (globalThis as { __QUORVALE_SHELL__?: unknown }).__QUORVALE_SHELL__;
  vi.unstubAllGlobals();
});

const goodReply = JSON.stringify({
  bundles: [
    {
      path: '/p/multi.clap',
      ok: true,
      plugins: [
        { format: 'clap', path: '/p/multi.clap', pluginId: 'a' },
        { format: 'clap', path: '/p/multi.clap', pluginId: 'b' },
      ],
    },
    { path: '/p/one.clap', ok: true, plugins: [{ format: 'clap', path: '/p/one.clap', pluginId: 'c' }] },
    { path: '/p/crash.clap', ok: false, crashed: true, error: 'the plugin crashed while loading (signal 11)' },
  ],
  searched: ['/p'],
});

describe('scanPlugins', () => {
  it('outside the desktop shell fails without touching the catalogue', async () => {
    const { scanPlugins, getCatalogue } = await load();
    expect(await scanPlugins()).toEqual({ ok: false, error: 'Native plugins need the Quorvale desktop app.' });
    expect(getCatalogue()).toEqual(emptyCatalogue());
  });

  it('sends the search paths, stores the result and summarises it', async () => {
    const shell = installFakeShell({ plugin_scan: () => goodReply });
    const { scanPlugins, catalogue, getCatalogue, scanSummary, subscribeCatalogue } = await load();
    catalogue.addSearchPath('/opt/clap');
    const seen: number[] = [];
    subscribeCatalogue((next) => seen.push(next.plugins.length));
    const outcome = await scanPlugins();
    expect(shell.calls[0]).toMatchObject({ command: 'plugin_scan', payload: { roots: ['/opt/clap'] } });
    expect(outcome.ok && scanSummary(outcome)).toEqual({
      title: 'Found 3 plugins',
      description: '1 file could not be loaded — see below.',
    });
    expect(seen).toEqual([3]);
    expect(getCatalogue().quarantined).toEqual(['/p/crash.clap']);
    const stored = JSON.parse(storage.items.get('quorvale.plugins.catalog') ?? 'null');
    expect(stored).toMatchObject({ version: 1, searchPaths: ['/opt/clap'], quarantined: ['/p/crash.clap'] });
  });

  it.each([
    ['a JSON array', '[]'],
    ['JSON null', 'null'],
    ['a JSON text', '"ok"'],
    ['broken JSON', '{"bundles": ['],
    ['an empty text', ''],
    ['a number', 17],
    ['nothing', undefined],
    ['raw bytes', new ArrayBuffer(4)],
  ])('a reply that is %s fails with the unexpected-result text and stores nothing', async (_, reply) => {
    installFakeShell({ plugin_scan: () => reply });
    const { scanPlugins } = await load();
    expect(await scanPlugins()).toEqual({ ok: false, error: 'The plugin scan returned an unexpected result.' });
    expect(storage.items.size).toBe(0);
  });

  it('passes the shell’s rejection on unchanged', async () => {
    installFakeShell({
      plugin_scan: () => {
        throw new Error('the plugin host timed out after 180 seconds');
      },
    });
    const { scanPlugins } = await load();
    expect(await scanPlugins()).toEqual({ ok: false, error: 'the plugin host timed out after 180 seconds' });
  });

  it.each([
    [1, 0, { title: 'Found 1 plugin' }],
    [0, 2, { title: 'Found 0 plugins', description: '2 files could not be loaded — see below.' }],
  ])('summarises %s plug-ins and %s failures', async (pluginCount, failedCount, summary) => {
    const { scanSummary } = await load();
    expect(scanSummary({ ok: true, reply: { bundles: [], searched: [] }, pluginCount, failedCount })).toEqual(summary);
  });
});

describe('stored catalogue at start-up', () => {
  it.each([
    ['broken JSON', '{'],
    ['version 2', JSON.stringify({ version: 2, searchPaths: ['/x'] })],
  ])('with %s starts empty and leaves the stored text alone', async (_, stored) => {
    storage = memoryStorage({ 'quorvale.plugins.catalog': stored });
    vi.stubGlobal('localStorage', storage);
    const { getCatalogue, reloadCatalogue } = await load();
    expect(getCatalogue()).toEqual(emptyCatalogue());
    reloadCatalogue();
    expect(storage.items.get('quorvale.plugins.catalog')).toBe(stored);
  });

  it('a failing subscriber keeps neither the others nor the scan from completing', async () => {
    installFakeShell({ plugin_scan: () => goodReply });
    const { scanPlugins, subscribeCatalogue } = await load();
    const seen: number[] = [];
    const quiet = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    subscribeCatalogue(() => {
      throw new Error('broken view');
    });
    subscribeCatalogue((next) => seen.push(next.plugins.length));
    expect((await scanPlugins()).ok).toBe(true);
    expect(seen).toEqual([3]);
    quiet.mockRestore();
  });

  it('keeps working when storage refuses writes', async () => {
    vi.stubGlobal('localStorage', {
      getItem: () => null,
      setItem: () => {
        throw new DOMException('quota', 'QuotaExceededError');
      },
    });
    const { catalogue, getCatalogue } = await load();
    catalogue.addSearchPath('/x');
    expect(getCatalogue().searchPaths).toEqual(['/x']);
  });
});
