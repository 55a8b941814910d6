import { describe, expect, it } from 'vitest';
import {
  addSearchPath,
  applyScan,
  emptyCatalogue,
  listFailures,
  parseCatalogue,
  removePlugin,
  removeSearchPath,
  retryBundle,
  serializeCatalogue,
  upsertPlugin,
  type PluginCatalogue,
} from './catalogue';
import { normalizePlugin, normalizeScanReply, type PluginInfo, type ScanReply } from './pluginRecords';

function plugin(format: string, path: string, pluginId: string): PluginInfo {
  const info = normalizePlugin({ format, path, pluginId });
  if (!info) throw new Error('fixture plug-in rejected');
  return info;
}

function scan(value: unknown): ScanReply {
  const reply = normalizeScanReply(value);
  if (!reply) throw new Error('fixture scan rejected');
  return reply;
}

const webPlugin = plugin('wam', 'https://wam.example/delay/index.js', 'delay');

describe('applying a scan', () => {
  const before: PluginCatalogue = {
    ...emptyCatalogue(),
    plugins: [plugin('clap', '/old.clap', 'old'), webPlugin],
    quarantined: ['/crashy.clap', '/still-bad.clap'],
    failures: { '/stale.clap': 'stale error' },
    searchPaths: ['/opt/clap'],
  };
  const after = applyScan(
    before,
    scan({
      bundles: [
        { path: '/crashy.clap', ok: true, plugins: [{ format: 'clap', path: '/crashy.clap', pluginId: 'a' }] },
        { path: '/new.clap', ok: false, crashed: true, error: 'the plugin crashed while loading (signal 11)' },
        { path: '/refused.vst3', format: 'vst3', ok: false, error: 'no audio module' },
        { path: '/silent.clap', ok: false },
        {
          path: '/multi.clap',
          ok: true,
          plugins: [
            { format: 'clap', path: '/multi.clap', pluginId: 'b' },
            { format: 'clap', path: '/multi.clap', pluginId: 'c' },
          ],
        },
      ],
    }),
    1234,
  );

  it('keeps web plug-ins and replaces native ones in bundle order', () => {
    expect(after.plugins.map((p) => p.uid)).toEqual([
      webPlugin.uid,
      'clap:/crashy.clap:a',
      'clap:/multi.clap:b',
      'clap:/multi.clap:c',
    ]);
  });

  it('moves bundles in and out of quarantine', () => {
    expect(after.quarantined).toEqual(['/still-bad.clap', '/new.clap']);
  });

  it('rebuilds failures from scratch with every failed bundle that has an error', () => {
    expect(after.failures).toEqual({
      '/new.clap': 'the plugin crashed while loading (signal 11)',
      '/refused.vst3': 'no audio module',
    });
    expect(listFailures(after)).toEqual([
      { path: '/new.clap', error: 'the plugin crashed while loading (signal 11)', quarantined: true },
      { path: '/refused.vst3', error: 'no audio module', quarantined: false },
    ]);
  });

  it('records the time and keeps the search paths', () => {
    expect(after.lastScan).toBe(1234);
    expect(after.searchPaths).toEqual(['/opt/clap']);
  });
});

describe('catalogue operations', () => {
  const base = { ...emptyCatalogue(), searchPaths: ['/a'] };

  it.each([
    ['adds a trimmed path', (c: PluginCatalogue) => addSearchPath(c, '  /b '), ['/a', '/b']],
    ['ignores an empty path', (c: PluginCatalogue) => addSearchPath(c, '   '), ['/a']],
    ['ignores a duplicate', (c: PluginCatalogue) => addSearchPath(c, ' /a'), ['/a']],
    ['removes an exact match', (c: PluginCatalogue) => removeSearchPath(c, '/a'), []],
    ['removes nothing on a near match', (c: PluginCatalogue) => removeSearchPath(c, '/a/'), ['/a']],
  ])('%s', (_, operation, expected) => {
    expect(operation(base).searchPaths).toEqual(expected);
  });

  it('replaces a plug-in by uid and moves it to the end', () => {
    const a = plugin('clap', '/a.clap', 'a');
    const b = plugin('clap', '/b.clap', 'b');
    const renamed = { ...a, name: 'Renamed' };
    const catalogue = upsertPlugin(upsertPlugin(upsertPlugin(emptyCatalogue(), a), b), renamed);
    expect(catalogue.plugins).toEqual([b, renamed]);
    expect(removePlugin(catalogue, a.uid).plugins).toEqual([b]);
  });

  it('"Try again" forgets the failure and the quarantine of one bundle', () => {
    const catalogue = {
      ...emptyCatalogue(),
      quarantined: ['/x.clap', '/y.clap'],
      failures: { '/x.clap': 'crashed', '/y.clap': 'crashed' },
    };
    const retried = retryBundle(catalogue, '/x.clap');
    expect(retried.quarantined).toEqual(['/y.clap']);
    expect(retried.failures).toEqual({ '/y.clap': 'crashed' });
  });

  it('a web plug-in survives a rescan; a native one no longer found disappears', () => {
    const withBoth = upsertPlugin(upsertPlugin(emptyCatalogue(), plugin('clap', '/gone.clap', 'g')), webPlugin);
    expect(applyScan(withBoth, scan({ bundles: [] }), 1).plugins).toEqual([webPlugin]);
  });

  it('a bundle that crashed in one scan and loads in the next leaves the quarantine', () => {
    const crashed = applyScan(emptyCatalogue(), scan({ bundles: [{ path: '/p.clap', crashed: true, error: 'x' }] }), 1);
    expect(crashed.quarantined).toEqual(['/p.clap']);
    const loaded = applyScan(crashed, scan({ bundles: [{ path: '/p.clap', ok: true }] }), 2);
    expect(loaded.quarantined).toEqual([]);
    expect(loaded.failures).toEqual({});
  });
});

describe('stored catalogue', () => {
  it.each([
    ['nothing stored', null],
    ['broken JSON', '{"version":1,'],
    ['version 2', JSON.stringify({ version: 2, plugins: [], searchPaths: ['/x'] })],
    ['no version', JSON.stringify({ searchPaths: ['/x'] })],
    ['an array', '[1]'],
    ['a number', '1'],
  ])('reads %s as the empty catalogue', (_, stored) => {
    expect(parseCatalogue(stored)).toEqual(emptyCatalogue());
  });

  it('reads back only what it can use', () => {
    const stored = JSON.stringify({
      version: 1,
      plugins: [{ format: 'clap', path: '/a.clap', pluginId: 'a' }, { format: 'clap' }, 'x'],
      quarantined: ['/q', 3],
      failures: { '/f': 'bad', '/n': 5, '/o': { message: 'x' } },
      lastScan: 'yesterday',
      searchPaths: [null, '/s'],
    });
    const catalogue = parseCatalogue(stored);
    expect(catalogue.plugins.map((p) => p.uid)).toEqual(['clap:/a.clap:a']);
    expect(catalogue.quarantined).toEqual(['/q']);
    expect(catalogue.searchPaths).toEqual(['/s']);
    expect(catalogue).not.toHaveProperty('lastScan');
    expect(Object.keys(catalogue.failures)).toEqual(['/f']);
  });

  it('round-trips through storage unchanged', () => {
    const catalogue = applyScan(
      addSearchPath(upsertPlugin(emptyCatalogue(), webPlugin), '/opt'),
      scan({
        bundles: [
          {
            path: '/a.clap',
            ok: true,
            plugins: [{ format: 'clap', path: '/a.clap', pluginId: 'a', params: [{ id: '0' }] }],
          },
          { path: '__proto__', crashed: true, error: 'crashed' },
        ],
      }),
      99,
    );
    expect(Object.keys(catalogue.failures)).toEqual(['__proto__']);
    expect(parseCatalogue(serializeCatalogue(catalogue))).toEqual(catalogue);
  });
});
