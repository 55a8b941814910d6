import { describe, expect, it } from 'vitest';
import { errorOf, nth, valueOf } from '../testing/fixtures';
import { eventText, parseFlStudio } from './flstudio';

type Event = [id: number, value: number | Uint8Array];

function encodeEvent([id, value]: Event): number[] {
  if (typeof value === 'number') {
    const size = id < 64 ? 1 : id < 128 ? 2 : 4;
    return [id, ...Array.from({ length: size }, (_, i) => (value >>> (8 * i)) & 0xff)];
  }
  const length: number[] = [];
  let rest = value.length;
  do {
    length.push((rest & 0x7f) | (rest > 0x7f ? 0x80 : 0));
    rest >>>= 7;
  } while (rest > 0);
  return [id, ...length, ...value];
}

function flp(events: Event[], ppq = 96): Uint8Array {
  const body = events.flatMap(encodeEvent);
  const header = [...'FLhd'].map((c) => c.charCodeAt(0));
  const bytes = new Uint8Array(14 + 8 + body.length);
  const view = new DataView(bytes.buffer);
  bytes.set(header, 0);
  view.setUint32(4, 6, true);
  view.setUint16(12, ppq, true);
  bytes.set(
    [...'FLdt'].map((c) => c.charCodeAt(0)),
    14,
  );
  view.setUint32(18, body.length, true);
  bytes.set(body, 22);
  return bytes;
}

const utf16 = (text: string): Uint8Array =>
  new Uint8Array([...text].flatMap((c) => [c.charCodeAt(0), 0]).concat([0, 0]));

function notes(
  ...list: [position: number, channel: number, length: number, key: number, velocity: number][]
): Uint8Array {
  const block = new Uint8Array(24 * list.length);
  const view = new DataView(block.buffer);
  list.forEach(([position, channel, length, key, velocity], i) => {
    view.setUint32(i * 24, position, true);
    view.setUint16(i * 24 + 6, channel, true);
    view.setUint32(i * 24 + 8, length, true);
    view.setUint8(i * 24 + 12, key);
    view.setUint8(i * 24 + 19, velocity);
  });
  return block;
}

function playlist(...list: [position: number, item: number, length: number][]): Uint8Array {
  const block = new Uint8Array(32 * list.length);
  const view = new DataView(block.buffer);
  list.forEach(([position, item, length], i) => {
    view.setUint32(i * 32, position, true);
    view.setUint16(i * 32 + 6, item, true);
    view.setUint32(i * 32 + 8, length, true);
  });
  return block;
}

const BASE: Event[] = [
  [199, new TextEncoder().encode('21.2.3.4000\0')],
  [194, utf16('Night Drive')],
  [156, 140_000],
  [64, 0],
  [192, utf16('Kick')],
  [64, 1],
  [192, utf16('Lead')],
  [65, 0],
  [193, utf16('Intro')],
  [224, notes([0, 0, 48, 36, 0], [96, 1, 96, 72, 110])],
];

describe('FL Studio projects', () => {
  it('places patterns where the playlist puts them, one track per rack channel with notes', () => {
    const read = valueOf(
      parseFlStudio(flp([...BASE, [233, playlist([0, 20480, 384], [384, 20480, 192], [400, 12, 96])]]), 'x'),
    );
    const beat = 60 / 140;
    expect(read).toMatchObject({ producer: 'FL Studio 21.2.3.4000', name: 'Night Drive', bpm: 140, salvaged: true });
    expect(
      read.tracks.map((track) => [track.name, track.clips.map((clip) => [clip.name, clip.startTime, clip.duration])]),
    ).toEqual([
      [
        'Kick',
        [
          ['Intro', 0, 4 * beat],
          ['Intro', 4 * beat, 2 * beat],
        ],
      ],
      [
        'Lead',
        [
          ['Intro', 0, 4 * beat],
          ['Intro', 4 * beat, 2 * beat],
        ],
      ],
    ]);
    expect(nth(nth(read.tracks, 0).clips, 0).midiNotes).toEqual([
      { pitch: 36, velocity: 100, startTime: 0, duration: beat / 2, channel: 0 },
    ]);
    expect(nth(nth(read.tracks, 1).clips, 0).midiNotes).toEqual([
      { pitch: 72, velocity: 110, startTime: beat, duration: beat, channel: 0 },
    ]);
    expect(read.warnings).toEqual([
      '1 playlist clip(s) were skipped — audio and automation clips keep their references outside the pattern data.',
    ]);
  });

  it('lays patterns end to end when the playlist has a decreasing position, warning about layout and playlist', () => {
    const read = valueOf(parseFlStudio(flp([...BASE, [233, playlist([384, 20480, 384], [0, 20480, 192])]]), 'x'));
    expect(nth(read.tracks, 0).clips.map((clip) => [clip.startTime, clip.duration])).toEqual([[0, (2 * 60) / 140]]);
    expect(read.warnings).toEqual([
      'The playlist could not be read, so patterns were laid out one after another rather than at their arranged positions.',
      "Part of this project didn't match the note/playlist layout this importer knows, so it was left out rather than imported as guesswork. Export MIDI from FL Studio for the rest.",
    ]);
  });

  it('keeps only the channel layout when no notes can be read', () => {
    const read = valueOf(
      parseFlStudio(
        flp([
          [64, 0],
          [192, utf16('Kick')],
          [224, new Uint8Array(25)],
        ]),
        'Beat',
      ),
    );
    expect([read.name, read.bpm, read.tracks.map((track) => [track.name, track.clips])]).toEqual([
      'Beat',
      120,
      [['Kick', []]],
    ]);
    expect(read.warnings).toHaveLength(3);
  });

  it('reads texts as UTF-16 or UTF-8 up to their end', () => {
    expect([eventText(utf16('Grüße')), eventText(new TextEncoder().encode('Grüße\0junk'))]).toEqual(['Grüße', 'Grüße']);
  });

  it.each([
    [new TextEncoder().encode('RIFF....'), 'Not an FL Studio project file'],
    [flp([]).subarray(0, 14), 'FL Studio project has no FLdt data chunk'],
  ])('refuses a file that is not a project', (bytes, message) => {
    expect(errorOf(parseFlStudio(bytes, 'x')).message).toBe(message);
  });
});
