import { describe, expect, it } from 'vitest';
import { fixture, nth, text, valueOf } from '../testing/fixtures';
import { writeZip } from '../testing/zipWriter';
import { probeAudioFile } from '../containers/audioProbe';
import { makeBundle, normalisePath, type OfferedEntry } from './projectBundle';
import { bundleFromDataTransfer, bundleFromEntries, bundleFromFiles, bundleFromInput, bundleFromZip } from './sources';

const noBytes = async () => ({ ok: true as const, value: new Uint8Array() });
const offered = (...paths: string[]): OfferedEntry[] => paths.map((path) => ({ path, size: 1, read: noBytes }));
const pathsOf = (bundle: { entries: { path: string }[] }): string[] => bundle.entries.map((entry) => entry.path);

function pickedFile(path: string, content = 'x'): File {
  const file = new File([content], path.slice(path.lastIndexOf('/') + 1));
  if (path.includes('/')) Object.defineProperty(file, 'webkitRelativePath', { value: path });
  return file;
}

describe('project bundle', () => {
  it('strips the folder everything shares: a dropped Song folder gives Song.als and Samples/a.wav', () => {
    const bundle = makeBundle('Song', offered('Song/Song.als', 'Song/Samples/a.wav'), false);
    expect(pathsOf(bundle)).toEqual(['Song.als', 'Samples/a.wav']);
    expect(bundle.entries.map((entry) => entry.name)).toEqual(['Song.als', 'a.wav']);
    expect(pathsOf(makeBundle('x', offered('A/B/c.txt', 'A/B/D/e.txt'), false))).toEqual(['c.txt', 'D/e.txt']);
    expect(pathsOf(makeBundle('x', offered('A/c.txt', 'd.txt'), false))).toEqual(['A/c.txt', 'd.txt']);
  });

  it('normalises paths and keeps file-manager junk out', () => {
    expect(normalisePath('.\\Song\\\\Samples//a.wav')).toBe('Song/Samples/a.wav');
    const bundle = makeBundle(
      'x',
      offered(
        'p/.DS_Store',
        'p/Icon\r',
        'p/Icon',
        'p/Thumbs.db',
        'p/._Song.als',
        '__MACOSX/p/Song.als',
        'p/Song.als',
        'p/a/b.wav',
      ),
      false,
    );
    expect(pathsOf(bundle)).toEqual(['Song.als', 'a/b.wav']);
  });

  it('resolves references other programs wrote: absolute, ../-relative, either separator, any case', () => {
    const bundle = makeBundle(
      'Song',
      offered('Song.als', 'Samples/a.wav', 'Other/b.wav', 'Deep/x/Samples/c.wav'),
      false,
    );
    const resolved = (reference: string): string | undefined => bundle.resolve(reference)?.path;
    expect(resolved('C:\\Users\\me\\Music\\Song\\Samples\\a.wav')).toBe('Samples/a.wav');
    expect(resolved('../../Samples/A.WAV')).toBe('Samples/a.wav');
    expect(resolved('/Volumes/Disk/x/Samples/c.wav')).toBe('Deep/x/Samples/c.wav');
    expect(resolved('elsewhere/b.wav')).toBe('Other/b.wav');
    expect(resolved('')).toBeUndefined();
    expect(resolved('missing.wav')).toBeUndefined();
    expect(bundle.find('samples\\A.wav')?.path).toBe('Samples/a.wav');
    expect(pathsOf({ entries: bundle.byExt('.WAV', 'als') })).toEqual([
      'Song.als',
      'Samples/a.wav',
      'Other/b.wav',
      'Deep/x/Samples/c.wav',
    ]);
    expect(makeBundle('x', offered('README', 'a.'), false).byExt('')).toEqual([]);
  });
});

describe('bundle sources', () => {
  it('names picked files by their folder-relative paths, rooted at the first folder', async () => {
    const bundle = bundleFromFiles([pickedFile('Song/Song.als', 'set'), pickedFile('Song/Samples/a.wav')]);
    expect([bundle.root, pathsOf(bundle)]).toEqual(['Song', ['Song.als', 'Samples/a.wav']]);
    expect(text(valueOf(await nth(bundle.entries, 0).read()))).toBe('set');
    expect(bundleFromFiles([pickedFile('one.rpp')]).root).toBe('one.rpp');
    expect(bundleFromFiles([]).root).toBe('project');
  });

  it('probes audio from the first bytes of a picked file or a ZIP entry', async () => {
    const entry = nth(bundleFromFiles([new File([fixture('tone.wav')], 'tone.wav')]).entries, 0);
    expect(valueOf(await entry.readHead(12))).toHaveLength(12);
    expect(await probeAudioFile(entry)).toEqual({ sampleRate: 48000, channels: 2, duration: 0.5, truncated: false });
    const kick = valueOf(bundleFromZip(fixture('song.zip'))).find('Samples/kick.wav');
    expect(kick && (await probeAudioFile(kick))).toEqual({
      sampleRate: 8000,
      channels: 1,
      duration: 0.05,
      truncated: false,
    });
  });

  it('opens a lone ZIP by name or by its first bytes, and takes other files as they are', async () => {
    const zipBytes = fixture('song.zip');
    const byName = valueOf(await bundleFromInput([new File([zipBytes], 'Song.ZIP')]));
    expect([byName.root, pathsOf(byName)]).toEqual(['Song', ['Samples/kick.wav', 'Song.als']]);
    const bySignature = valueOf(await bundleFromInput([new File([zipBytes], 'download')]));
    expect(pathsOf(bySignature)).toEqual(['Samples/kick.wav', 'Song.als']);
    const plain = valueOf(await bundleFromInput([new File(['<REAPER_PROJECT'], 'a.rpp')]));
    expect(pathsOf(plain)).toEqual(['a.rpp']);
    expect(await bundleFromInput([])).toBeUndefined();
  });

  it('takes from a ZIP only files with content, at most 20000 of them', () => {
    const entries = Array.from({ length: 20_001 }, (_, index) => ({
      name: `d/${index}.txt`,
      data: new Uint8Array([1]),
    }));
    const archive = writeZip([{ name: 'd/empty.txt', data: new Uint8Array() }, ...entries]);
    const bundle = valueOf(bundleFromZip(archive, 'many.zip'));
    expect([bundle.root, bundle.entries.length, bundle.truncated, bundle.entries[0]?.path]).toEqual([
      'many',
      20_000,
      true,
      '0.txt',
    ]);
  }, 60_000);

  it('walks dropped folders page by page, 24 levels deep at most', async () => {
    const file = (name: string): FileSystemFileEntry =>
      ({
        name,
        isFile: true,
        isDirectory: false,
        file: (done: (file: File) => void) => done(new File([name], name)),
      }) as unknown as FileSystemFileEntry;
    const folder = (name: string, pages: FileSystemEntry[][]): FileSystemDirectoryEntry =>
      ({
        name,
        isFile: false,
        isDirectory: true,
        createReader: () => {
          const queue = [...pages, []];
          return { readEntries: (done: (entries: FileSystemEntry[]) => void) => done(queue.shift() ?? []) };
        },
      }) as unknown as FileSystemDirectoryEntry;
    let deep: FileSystemEntry = file('deep.txt');
    for (let level = 30; level > 0; level--) deep = folder(`l${level}`, [[deep]]);
    const song = folder('Song', [[file('Song.als')], [folder('Samples', [[file('a.wav'), file('b.wav')]]), deep]]);
    const bundle = valueOf(await bundleFromEntries([song]));
    expect([bundle.root, pathsOf(bundle)]).toEqual(['Song', ['Song.als', 'Samples/a.wav', 'Samples/b.wav']]);

    const zipEntry = {
      name: 'song.zip',
      isFile: true,
      isDirectory: false,
      file: (done: (file: File) => void) => done(new File([fixture('song.zip')], 'song.zip')),
    } as unknown as FileSystemEntry;
    const transfer = {
      items: [{ kind: 'file', webkitGetAsEntry: () => zipEntry }],
      files: [],
    } as unknown as DataTransfer;
    expect(pathsOf(valueOf(await bundleFromDataTransfer(transfer)))).toEqual(['Samples/kick.wav', 'Song.als']);
    expect(await bundleFromDataTransfer({ items: [], files: [] } as unknown as DataTransfer)).toBeUndefined();
  });
});
