import { describe, expect, it } from 'vitest';
import { errorOf, fixture, valueOf } from '../testing/fixtures';
import { findNumberByKey, findTextByKey, parsePlist, PlistUid, type PlistValue } from './plist';

const encode = (value: string): Uint8Array => new TextEncoder().encode(value);

/**
 * A binary list from objects written as bytes (1-byte offsets and references), the first object at the
 * top: enough to build what no tool writes, such as a dictionary that holds itself.
 */
function binaryPlist(objects: number[][]): Uint8Array {
  const body: number[] = [...encode('bplist00')];
  const offsets: number[] = [];
  for (const object of objects) {
    offsets.push(body.length);
    body.push(...object);
  }
  const table = body.length;
  body.push(...offsets);
  const trailer = new Array<number>(32).fill(0);
  trailer[6] = 1;
  trailer[7] = 1;
  trailer[15] = objects.length;
  trailer[31] = table;
  return new Uint8Array([...body, ...trailer]);
}

const ascii = (text: string): number[] => [0x50 | text.length, ...encode(text)];

describe('property lists', () => {
  it('reads a binary list with UIDs, dates, data and unicode as plistlib writes it, and its XML twin alike', () => {
    const binary = valueOf(parsePlist(fixture('keyed.bplist'))) as Map<string, PlistValue>;
    expect(binary.get('$top')).toEqual(new Map([['root', new PlistUid(1)]]));
    expect(binary.get('$objects')).toEqual([
      '$null',
      new Map<string, PlistValue>([
        ['BeatsPerMinute', 123.5],
        ['Name', 'Fixture Song'],
        ['Tracks', 12],
      ]),
    ]);
    expect(binary.get('Created')).toEqual(new Date(Date.UTC(2024, 0, 2, 3, 4, 5)));
    expect(binary.get('Blob')).toEqual(new Uint8Array([0, 1, 2]));
    expect([binary.get('Unicode'), binary.get('Big'), binary.get('Negative'), binary.get('On')]).toEqual([
      'Grüße ♫',
      2 ** 40,
      -5,
      true,
    ]);
    const xml = valueOf(parsePlist(fixture('keyed.xml.plist'))) as Map<string, PlistValue>;
    expect(xml.get('$objects')).toEqual(binary.get('$objects'));
    expect(xml.get('Unicode')).toBe('Grüße ♫');
  });

  it('fails a dictionary that refers to itself with "Cyclic object reference"', () => {
    const selfReferring = binaryPlist([[0xd1, 1, 0], ascii('me')]);
    expect(errorOf(parsePlist(selfReferring))).toEqual({ name: 'PlistError', message: 'Cyclic object reference' });
  });

  it('decodes a shared object once, so references doubling at every level cost no more than the file', () => {
    // Object i is a list holding object i + 1 twice: read naively, 2^60 leaves.
    const levels = 60;
    const objects = Array.from({ length: levels }, (_, i) => [0xa2, i + 1, i + 1]);
    const list = valueOf(parsePlist(binaryPlist([...objects, ascii('leaf')])));
    let node = list as PlistValue[];
    for (let i = 0; i < levels - 1; i++) {
      expect(node[0]).toBe(node[1]);
      node = node[0] as PlistValue[];
    }
    const search = new Map<string, PlistValue>([['list', list]]);
    expect(findTextByKey(search, (key) => key === 'missing')).toBeUndefined();
  });

  it.each([
    ['too short', encode('bplist00 tiny'), 'Binary plist too short'],
    [
      'offset size 0',
      (() => {
        const b = binaryPlist([[0x08]]);
        b[b.length - 26] = 0;
        return b;
      })(),
      'Binary plist trailer is malformed',
    ],
    [
      'a table past the end',
      (() => {
        const b = binaryPlist([[0x08]]);
        b[b.length - 17] = 200;
        return b;
      })(),
      'Binary plist offset table runs past end of file',
    ],
    ['a reference past the count', binaryPlist([[0xa1, 5]]), 'Object reference out of range'],
    [
      'an offset past the data',
      (() => {
        const b = binaryPlist([[0x08]]);
        b[9] = 250;
        return b;
      })(),
      'Object offset out of range',
    ],
    ['a bad length marker', binaryPlist([[0x5f, 0x30, 1]]), 'Malformed length marker'],
    ['text', encode('hello'), 'Not a property list'],
    [
      'broken XML',
      encode('<plist><dict><key>a</key>'),
      'Document ended inside <dict> — the file is truncated or incomplete',
    ],
  ])('fails on %s', (_, bytes, message) => {
    expect(errorOf(parsePlist(bytes))).toEqual({ name: 'PlistError', message });
  });

  it('decodes every scalar marker of the binary form', () => {
    const list = binaryPlist([
      [0xab, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11],
      [0x00],
      [0x09],
      [0x11, 0x01, 0x00],
      [0x13, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xfe],
      [0x22, 0x3f, 0xc0, 0x00, 0x00],
      [0x23, 0x40, 0x09, 0x21, 0xfb, 0x54, 0x44, 0x2d, 0x18],
      [0x33, 0, 0, 0, 0, 0, 0, 0, 0],
      [0x62, 0x00, 0x48, 0x26, 0x6b],
      [0x81, 0x01, 0x02],
      [0x5f, 0x10, 0x02, ...encode('ab')],
      [0x70],
    ]);
    expect(valueOf(parsePlist(list))).toEqual([
      null,
      true,
      256,
      -2,
      1.5,
      Math.PI,
      new Date(Date.UTC(2001, 0, 1)),
      'H♫',
      new PlistUid(258),
      'ab',
      null,
    ]);
  });

  it("searches keys depth-first: a dictionary's own entries before its values, dates and data never entered", () => {
    const settings = new Map<string, PlistValue>([
      ['Nested', new Map<string, PlistValue>([['Tempo', 99]])],
      ['Note', new Date(0)],
      ['tempo', '  '],
      ['TEMPO', '128.5'],
      ['Title', '  '],
      ['List', [new Map<string, PlistValue>([['Title', 'Found']])]],
    ]);
    expect(findNumberByKey(settings, (key) => key.toLowerCase() === 'tempo')).toBe(128.5);
    expect(findTextByKey(settings, (key) => key === 'Title')).toBe('Found');
    let deep: PlistValue = new Map<string, PlistValue>([['Tempo', 1]]);
    for (let i = 0; i < 13; i++) deep = new Map<string, PlistValue>([['x', deep]]);
    expect(findNumberByKey(deep, (key) => key === 'Tempo')).toBeUndefined();
  });
});
