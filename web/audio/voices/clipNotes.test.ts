import { describe, expect, it } from 'vitest';
import { clipNoteEvents, unrollLoop, type ClipNote, type ClipTiming } from './clipNotes.ts';

const note = (startTime: number, duration = 1, pitch = 60, extra: Partial<ClipNote> = {}): ClipNote => ({
  pitch,
  startTime,
  duration,
  ...extra,
});
const timing = (extra: Partial<ClipTiming> = {}): ClipTiming => ({
  clipStartTime: 10,
  clipDuration: 8,
  secondsPerBeat: 0.5,
  startTime: 10,
  audioAnchor: 100,
  ...extra,
});

describe('a looped clip', () => {
  it('plays the first bar of a 16-beat clip four times, and a note outside the window not at all', () => {
    const played = unrollLoop([note(0), note(2, 4), note(5)], 16, { start: 0, end: 4 });
    expect(played.map((n) => [n.startTime, n.duration])).toEqual([
      [0, 1],
      [2, 2],
      [4, 1],
      [6, 2],
      [8, 1],
      [10, 2],
      [12, 1],
      [14, 2],
    ]);
  });

  it('drops copies from the clip end on, and ignores a window of 1/64 beat or less', () => {
    expect(unrollLoop([note(0.5)], 5, { start: 0, end: 2 }).map((n) => n.startTime)).toEqual([0.5, 2.5, 4.5]);
    expect(unrollLoop([note(0), note(3)], 16, { start: 1, end: 1.01 })).toHaveLength(2);
  });
});

describe('the notes of a clip on the audio clock', () => {
  it('places notes from the clip start, scales gain by velocity squared, and cuts at the clip end', () => {
    const events = clipNoteEvents([note(0, 1, 60, { velocity: 64 }), note(15, 4, 62)], timing());
    expect(events).toEqual([
      { pitch: 60, velocity: 64, gain: (64 / 127) ** 2, at: 100, duration: 0.5 },
      { pitch: 62, velocity: 100, gain: (100 / 127) ** 2, at: 107.5, duration: 0.5 },
    ]);
    expect(events[0]!.gain).toBeCloseTo(0.254, 3);
  });

  it('starts mid-clip from the position, and leaves out what has already ended', () => {
    const events = clipNoteEvents([note(0, 1), note(2, 4)], timing({ startTime: 11.5 }));
    expect(events.map((e) => [e.at, e.duration])).toEqual([[100, 1.5]]);
  });

  it.each<[string, ClipNote[], Partial<ClipTiming>]>([
    ['no notes', [], {}],
    ['a silent clip', [note(0)], { clipVolume: 0 }],
    ['a position that is no number', [note(0)], { startTime: NaN }],
    [
      'muted, zero-length and velocity-0 notes',
      [note(0, 1, 60, { muted: true }), note(1, 0), note(2, 1, 60, { velocity: 0 })],
      {},
    ],
  ])('sounds nothing for %s', (_name, notes, extra) => {
    expect(clipNoteEvents(notes, timing(extra))).toEqual([]);
  });

  it('follows a tempo map when given one, and clamps pitch and volume', () => {
    const events = clipNoteEvents(
      [note(2, 1, 200)],
      timing({ beatToSec: (beat) => beat * beat, clipVolume: 9, clipDuration: 0 }),
    );
    expect(events).toEqual([{ pitch: 127, velocity: 100, gain: 4 * (100 / 127) ** 2, at: 104, duration: 5 }]);
  });
});
