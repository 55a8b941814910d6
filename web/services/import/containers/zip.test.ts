import { describe, expect, it } from 'vitest';
import { errorOf, fixture, nth, text, valueOf } from '../testing/fixtures';
import { writeZip } from '../testing/zipWriter';
import { openZip, safeEntryPath } from './zip';

const bytes = (value: string): Uint8Array => new TextEncoder().encode(value);

function readAll(archive: Uint8Array): Record<string, string> {
  const zip = valueOf(openZip(archive));
  return Object.fromEntries(
    zip.entries.filter((entry) => !entry.isFolder).map((entry) => [entry.path, text(valueOf(zip.read(entry)))]),
  );
}

describe('ZIP reader', () => {
  it('reads stored and deflated entries of an Info-ZIP archive that ends in a 20-character comment', () => {
    const zip = valueOf(openZip(fixture('song.zip')));
    expect(zip.entries.map((entry) => [entry.path, entry.method, entry.isFolder])).toEqual([
      ['Song/', 0, true],
      ['Song/Samples/', 0, true],
      ['Song/Samples/kick.wav', 0, false],
      ['Song/Song.als', 8, false],
    ]);
    const wav = valueOf(zip.read(nth(zip.entries, 2)));
    expect(text(wav.subarray(0, 4))).toBe('RIFF');
    expect(wav.length).toBe(nth(zip.entries, 2).size);
    expect(text(valueOf(zip.read(nth(zip.entries, 3))))).toContain('<Ableton Creator="Fixture">');
  });

  it('fails an encrypted entry by itself and leaves the others readable', () => {
    const zip = valueOf(openZip(fixture('encrypted.zip')));
    expect(errorOf(zip.read(nth(zip.entries, 0)))).toEqual({ name: 'ZipError', message: '"secret.txt" is encrypted' });
    expect(text(valueOf(zip.read(nth(zip.entries, 1))))).toBe('open words\n');
  });

  it('refuses a 7-Zip LZMA entry with its method number', () => {
    const zip = valueOf(openZip(fixture('lzma.zip')));
    expect(errorOf(zip.read(nth(zip.entries, 0))).message).toBe('"words.txt" uses unsupported compression method 14');
  });

  it('drops ".." so a name that climbs out yields evil.txt inside the archive', () => {
    expect(readAll(fixture('climb.zip'))).toEqual({ 'evil.txt': 'climbed' });
    expect(
      ['..\\..\\a\\b.txt', './x//y', '/abs/path', 'folder/', '../', 'a/./../b'].map((path) => safeEntryPath(path)),
    ).toEqual(['a/b.txt', 'x/y', 'abs/path', 'folder/', '', 'a/b']);
  });

  it('reads a ZIP64 archive of 65,537 entries, sizes and offsets in ZIP64 extra fields', () => {
    const entries = Array.from({ length: 65_537 }, (_, index) => ({
      name: `f/${index}.txt`,
      data: bytes(String(index)),
      zip64Fields: index % 1000 === 0,
    }));
    const zip = valueOf(openZip(writeZip(entries, { zip64: true })));
    expect(zip.entries).toHaveLength(65_537);
    for (const index of [0, 1, 32_768, 65_000, 65_536]) {
      const entry = nth(zip.entries, index);
      expect([entry.path, text(valueOf(zip.read(entry)))]).toEqual([`f/${index}.txt`, String(index)]);
    }
  }, 60_000);

  it('stops expanding a crafted entry at the size it claims, however much it would produce', () => {
    const bomb = writeZip([
      { name: 'bomb.txt', data: new Uint8Array(10 * 1024 * 1024), deflate: true, claimedSize: 1024 },
    ]);
    const zip = valueOf(openZip(bomb));
    expect(errorOf(zip.read(nth(zip.entries, 0))).message).toBe(
      '"bomb.txt" expands beyond the 1024 bytes it declares — the archive is damaged',
    );
  });

  it('refuses an entry that claims more than 2 GiB before expanding anything', () => {
    const zip = valueOf(
      openZip(writeZip([{ name: 'huge.bin', data: bytes('x'), deflate: true, claimedSize: 2 ** 31 + 1 }])),
    );
    expect(errorOf(zip.read(nth(zip.entries, 0))).message).toBe(
      '"huge.bin" claims 2147483649 bytes uncompressed — refusing to expand it',
    );
  });

  it.each([
    [
      'no end record',
      bytes('not a zip at all, just some text'),
      'Not a ZIP archive (no end-of-central-directory record)',
    ],
    ['a few bytes', bytes('PK'), 'Not a ZIP archive (no end-of-central-directory record)'],
  ])('fails on %s', (_, archive, message) => {
    expect(errorOf(openZip(archive))).toEqual({ name: 'ZipError', message });
  });

  it('checks the ZIP64 records the end record points at', () => {
    const good = writeZip([{ name: 'a.txt', data: bytes('a') }], { zip64: true });
    const end = good.length - 22;
    const noLocator = good.slice();
    noLocator[end - 20] = 0;
    expect(errorOf(openZip(noLocator)).message).toBe('Archive claims ZIP64 but has no ZIP64 locator');
    const badRecord = good.slice();
    new DataView(badRecord.buffer).setUint32(end - 20 + 8, 3, true);
    expect(errorOf(openZip(badRecord)).message).toBe('ZIP64 end-of-central-directory record is missing or malformed');
    const unsafe = good.slice();
    const record = new DataView(unsafe.buffer).getUint32(end - 20 + 8, true);
    new DataView(unsafe.buffer).setUint32(record + 48 + 4, 0x00200000, true);
    expect(errorOf(openZip(unsafe)).message).toBe('ZIP64 field exceeds the safe integer range');
  });

  it('reports a local header cut off by the end of the file', () => {
    const archive = writeZip([{ name: 'a.txt', data: bytes('a') }]);
    new DataView(archive.buffer).setUint32(archive.length - 22 - 46 - 5 + 42, archive.length - 10, true);
    const zip = valueOf(openZip(archive));
    expect(errorOf(zip.read(nth(zip.entries, 0))).message).toBe('Truncated local header for "a.txt"');
  });
});
