import { describe, expect, it } from 'vitest';
import { createClip } from '../model/factories';
import type { Clip, MidiNote } from '../model/types';
import {
  cutClip,
  resizeClipWithLoop,
  sliceCurve,
  splitClip,
  stretchClip,
  timeContext,
  trimClipStart,
} from './clipCuts';

const ctx = timeContext({ bpm: 120 });
const audio = (fields: Partial<Clip> = {}) =>
  createClip({ id: 'clip-a', name: 'Vox', startTime: 10, duration: 8, audioUrl: 'vox.wav', ...fields });
const note = (startTime: number, pitch = 60): MidiNote => ({
  id: `note-${startTime}`,
  pitch,
  velocity: 100,
  startTime,
  duration: 0.5,
  channel: 0,
});

/** Which source second plays at timeline time t. */
const sourceAt = (clip: Clip, t: number, rate = 1 / (clip.timeStretch ?? 1)) =>
  (clip.offset ?? 0) + (t - clip.startTime) * rate;

describe('splitClip', () => {
  it.each([
    ['0.04 s after the start', 10.04],
    ['0.04 s before the end', 17.96],
    ['at the start', 10],
    ['at the end', 18],
    ['before the clip', 5],
    ['not a number', NaN],
  ])('does nothing %s', (_, time) => {
    expect(splitClip(audio(), time, ctx)).toBeNull();
  });

  it('does nothing to a locked clip', () => {
    expect(splitClip(audio({ locked: true }), 12, ctx)).toBeNull();
  });

  it('splits exactly 0.05 s from an edge', () => {
    expect(splitClip(audio(), 10.05, ctx)?.[0].duration).toBeCloseTo(0.05, 9);
  });

  it('keeps the id on the left and names the right "(R)" with its offset advanced', () => {
    const [left, right] = splitClip(audio({ offset: 1 }), 13, ctx) as [Clip, Clip];
    expect(left).toMatchObject({ id: 'clip-a', startTime: 10, duration: 3, offset: 1 });
    expect(right).toMatchObject({ name: 'Vox (R)', startTime: 13, duration: 5, offset: 4 });
    expect(right.id).toMatch(/^clip-/);
    expect(right.id).not.toBe('clip-a');
  });

  it('fault: a stretched clip split plays continuously (offset counts source seconds)', () => {
    const stretched = audio({ offset: 1, timeStretch: 2 });
    const [left, right] = splitClip(stretched, 14, ctx) as [Clip, Clip];
    expect(right.offset).toBeCloseTo(3, 9); // 4 timeline seconds at half speed = 2 source seconds
    for (const t of [14, 15.5, 17]) expect(sourceAt(right, t)).toBeCloseTo(sourceAt(stretched, t), 9);
    expect(sourceAt(left, 12)).toBeCloseTo(sourceAt(stretched, 12), 9);
  });

  it('fault: a clip warped by playback rate splits continuously too', () => {
    const warped = audio({ warpMode: 'repitch', originalBpm: 60 }); // plays twice as fast at 120 bpm
    const [, right] = splitClip(warped, 12, ctx) as [Clip, Clip];
    expect(right.offset).toBeCloseTo(4, 9);
  });

  it('fault: split cuts the gain envelope and keeps its level at the cut', () => {
    const clip = audio({
      gainEnvelope: [
        { time: 0, value: 0 },
        { time: 4, value: 2, curve: 'step' },
        { time: 6, value: 1 },
      ],
    });
    const [left, right] = splitClip(clip, 12, ctx) as [Clip, Clip];
    expect(left.gainEnvelope).toEqual([
      { time: 0, value: 0 },
      { time: 2, value: 1, curve: 'linear' },
    ]);
    expect(right.gainEnvelope).toEqual([
      { time: 0, value: 1, curve: 'linear' },
      { time: 2, value: 2, curve: 'step' },
      { time: 4, value: 1 },
      { time: 6, value: 1, curve: 'linear' },
    ]);
  });

  it('fault: split cuts comp segments and re-measures them from each piece', () => {
    const clip = audio({
      comp: [
        { takeId: 't1', start: 0, end: 3 },
        { takeId: 't2', start: 3, end: 8 },
      ],
    });
    const [left, right] = splitClip(clip, 15, ctx) as [Clip, Clip];
    expect(left.comp).toEqual([
      { takeId: 't1', start: 0, end: 3 },
      { takeId: 't2', start: 3, end: 5 },
    ]);
    expect(right.comp).toEqual([{ takeId: 't2', start: 0, end: 3 }]);
  });

  it('fault: split keeps the outer fades only, each fitted into its piece', () => {
    const [left, right] = splitClip(audio({ fadeIn: 3, fadeOut: 2 }), 12, ctx) as [Clip, Clip];
    expect([left.fadeIn, left.fadeOut]).toEqual([2, 0]);
    expect([right.fadeIn, right.fadeOut]).toEqual([0, 2]);
  });

  it('splits MIDI notes at the beat of the split, by tempo or tempo map', () => {
    const midi = createClip({ startTime: 10, duration: 8, midiNotes: [note(0), note(3.9), note(4), note(6)] });
    const [left, right] = splitClip(midi, 12, ctx) as [Clip, Clip]; // 2 s at 120 bpm = 4 beats
    expect(left.midiNotes?.map((n) => n.startTime)).toEqual([0, 3.9]);
    expect(right.midiNotes?.map((n) => n.startTime)).toEqual([0, 2]);

    // 60 bpm from 11 s: 10→11 s is 2 beats, 11→12 s one more.
    const mapped = timeContext({ bpm: 120, tempoChanges: [{ time: 11, bpm: 60 }] });
    const [l2, r2] = splitClip(midi, 12, mapped) as [Clip, Clip];
    expect(l2.midiNotes?.map((n) => n.startTime)).toEqual([0]);
    r2.midiNotes?.forEach((n, i) => expect(n.startTime).toBeCloseTo([0.9, 1, 3][i] as number, 9));
    expect(r2.midiNotes).toHaveLength(3);
  });

  it('leaves the notes of a looping MIDI clip whole on both sides', () => {
    const midi = createClip({ startTime: 0, duration: 8, loopEnabled: true, midiNotes: [note(0), note(6)] });
    const [left, right] = splitClip(midi, 2, ctx) as [Clip, Clip];
    expect(left.midiNotes).toHaveLength(2);
    expect(right.midiNotes).toHaveLength(2);
  });
});

describe('trimClipStart', () => {
  it.each([
    ['later, into the source', 12, { startTime: 12, duration: 6, offset: 3 }],
    ['earlier, revealing the source', 9.5, { startTime: 9.5, duration: 8.5, offset: 0.5 }],
    ['fault: before the source start stops at the source start', 4, { startTime: 9, duration: 9, offset: 0 }],
    ['to 0.05 s before the end, leaving 0.1 s', 17.95, { startTime: 17.95, duration: 0.1, offset: 8.95 }],
  ])('trims %s', (_, time, expected) => {
    const result = trimClipStart(audio({ offset: 1 }), time, ctx);
    expect(result && 'clip' in result).toBe(true);
    const clip = (result as { clip: Clip }).clip;
    expect(clip.startTime).toBeCloseTo(expected.startTime, 9);
    expect(clip.duration).toBeCloseTo(expected.duration, 9);
    expect(clip.offset).toBeCloseTo(expected.offset, 9);
    expect(clip.originalDuration).toBe(9);
  });

  it('fault: the audio never moves, whatever the trim', () => {
    const original = audio({ offset: 1 });
    for (const time of [0, 4, 9.5, 12]) {
      const { clip } = trimClipStart(original, time, ctx) as { clip: Clip };
      expect(sourceAt(clip, 15)).toBeCloseTo(sourceAt(original, 15), 9);
      expect(clip.offset ?? 0).toBeGreaterThanOrEqual(0);
    }
  });

  it('fault: trimming a stretched clip advances the offset in source seconds', () => {
    const stretched = audio({ offset: 1, timeStretch: 2 });
    const { clip } = trimClipStart(stretched, 12, ctx) as { clip: Clip };
    expect(clip.offset).toBeCloseTo(2, 9);
    expect(sourceAt(clip, 16)).toBeCloseTo(sourceAt(stretched, 16), 9);
    // The source starts 2 timeline seconds before the clip at half speed.
    expect((trimClipStart(stretched, 0, ctx) as { clip: Clip }).clip.startTime).toBeCloseTo(8, 9);
  });

  it('carries the gain envelope along with the audio', () => {
    const { clip } = trimClipStart(
      audio({
        gainEnvelope: [
          { time: 0, value: 0 },
          { time: 4, value: 2 },
        ],
      }),
      12,
      ctx,
    ) as { clip: Clip };
    expect(clip.gainEnvelope).toEqual([
      { time: 0, value: 1, curve: 'linear' },
      { time: 2, value: 2 },
      { time: 6, value: 2, curve: 'linear' },
    ]);
  });

  it.each([
    [-1, 'Trim would move the clip before 0s on the timeline'],
    [18, 'Trim would remove the whole clip (end is at 18s on the timeline)'],
    [25, 'Trim would remove the whole clip (end is at 18s on the timeline)'],
  ])('refuses T = %s', (time, error) => {
    expect(trimClipStart(audio(), time, ctx)).toEqual({ error });
  });

  it('leaves a locked clip alone', () => {
    expect(trimClipStart(audio({ locked: true }), 12, ctx)).toBeNull();
  });
});

describe('cutClip', () => {
  it('returns null for a piece under 0.05 s and cuts a middle piece without fades', () => {
    expect(cutClip(audio(), 9, 10.04, ctx)).toBeNull();
    expect(cutClip(audio({ fadeIn: 1, fadeOut: 1, offset: 2 }), 12, 14, ctx)).toMatchObject({
      startTime: 12,
      duration: 2,
      offset: 4,
      fadeIn: 0,
      fadeOut: 0,
    });
  });
});

describe('sliceCurve', () => {
  it('returns an empty curve for an empty envelope and keeps exact boundary points', () => {
    expect(sliceCurve([], 0, 1)).toEqual([]);
    expect(
      sliceCurve(
        [
          { time: 0, value: 1 },
          { time: 2, value: 0 },
        ],
        0,
        2,
      ),
    ).toEqual([
      { time: 0, value: 1 },
      { time: 2, value: 0 },
    ]);
  });
});

describe('resizeClipWithLoop', () => {
  it.each([
    ['grows past the source', { duration: 4 }, 6, true, 4],
    ['within 1 ms of the source', { duration: 4 }, 4.0009, false, 4],
    ['shrinks', { duration: 4, loopEnabled: true }, 2, false, 4],
    ['measures against the recorded source length', { duration: 2, originalDuration: 3 }, 3.5, true, 3],
  ])('%s', (_, fields, duration, loopEnabled, originalDuration) => {
    expect(resizeClipWithLoop(audio(fields), duration)).toMatchObject({ duration, loopEnabled, originalDuration });
  });

  it('leaves a locked clip alone', () => {
    const locked = audio({ locked: true });
    expect(resizeClipWithLoop(locked, 20)).toBe(locked);
  });
});

describe('stretchClip', () => {
  it.each([
    ['from unstretched', { duration: 4 }, 2, { timeStretch: 2, duration: 8, originalDuration: 4 }],
    [
      'from an earlier stretch',
      { duration: 8, timeStretch: 2 },
      0.5,
      { timeStretch: 0.5, duration: 2, originalDuration: 4 },
    ],
    [
      'from the recorded source length',
      { duration: 5, originalDuration: 3 },
      1.5,
      { timeStretch: 1.5, duration: 4.5, originalDuration: 3 },
    ],
    ['clamped to 4', { duration: 1 }, 9, { timeStretch: 4, duration: 4, originalDuration: 1 }],
  ])('%s', (_, fields, factor, expected) => {
    expect(stretchClip(audio(fields), factor)).toEqual({ clip: expect.objectContaining(expected) });
  });

  it('fault: stretching a trimmed clip stretches only its own audio, never past the source end', () => {
    // A 9 s source; the clip plays source 3..9 after a head trim.
    const { clip: trimmed } = trimClipStart(audio({ offset: 1 }), 12, ctx) as { clip: Clip };
    const { clip: stretched } = stretchClip(trimmed, 2) as { clip: Clip };
    expect(stretched.duration).toBeCloseTo(12, 9);
    expect(sourceAt(stretched, stretched.startTime + stretched.duration)).toBeCloseTo(9, 9);
    // A clip running past its source (duration 8 from offset 1 of a 5 s source) keeps to the 4 s it has.
    const short = stretchClip(audio({ offset: 1, originalDuration: 5 }), 0.5) as { clip: Clip };
    expect(short.clip.duration).toBeCloseTo(2, 9);
  });

  it('fault: stretching the right piece of a split keeps it on its own span', () => {
    const [, right] = splitClip(audio(), 14, ctx) as [Clip, Clip];
    const { clip } = stretchClip({ ...right, originalDuration: 8 }, 1.5) as { clip: Clip };
    expect(clip.duration).toBeCloseTo(6, 9);
    expect(sourceAt(clip, clip.startTime + clip.duration)).toBeCloseTo(8, 9);
  });

  it('refuses clips without audio and ignores nonsense factors', () => {
    expect(stretchClip(createClip({ midiNotes: [] }), 2)).toEqual({
      error: 'Cannot time-stretch — clip has no audio (MIDI-only or empty clip)',
    });
    expect(stretchClip(audio(), 0)).toBeNull();
    expect(stretchClip(audio(), NaN)).toBeNull();
  });
});
