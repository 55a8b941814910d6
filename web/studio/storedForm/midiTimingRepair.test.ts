import { describe, expect, it } from 'vitest';
import { createClip, createTrack } from '../model/factories';
import type { Clip, MidiNote, Track } from '../model/types';
import { repairMidiTiming } from './midiTimingRepair';

const note = (startTime: number, duration: number): MidiNote => ({
  id: `n-${startTime}`,
  pitch: 60,
  velocity: 100,
  startTime,
  duration,
  channel: 0,
});

/** A part of `seconds` whose notes (in seconds) end at `fraction` of its length. */
function partInSeconds(name: string, seconds: number, fraction: number, fields: Partial<Clip> = {}): Clip {
  const end = seconds * fraction;
  return createClip({ name, startTime: 0, duration: seconds, midiNotes: [note(0, 0.5), note(end - 1, 1)], ...fields });
}

const trackWith = (name: string, ...clips: Clip[]): Track => createTrack({ name, type: 'midi', clips });

describe('repairMidiTiming', () => {
  it('converts an "AI MIDI" part whose notes end at 98 % of its length at 120 bpm, reporting the track', () => {
    const tracks = [trackWith('Lead', partInSeconds('AI MIDI', 8, 0.98))];
    const { tracks: out, convertedNames } = repairMidiTiming(tracks, 120, []);
    expect(convertedNames).toEqual(['Lead']);
    // 120 bpm: two beats per second.
    expect(out[0]?.clips[0]?.midiNotes).toEqual([
      { ...note(0, 0.5), startTime: 0, duration: 1 },
      { ...note(6.84, 1), startTime: 13.68, duration: 2 },
    ]);
    expect(tracks[0]?.clips[0]?.midiNotes?.[1]?.startTime).toBe(6.84);
  });

  it('measures beats from the clip start through tempo changes', () => {
    // The part starts at 2 s; from 4 s the tempo doubles to 240 bpm.
    const clip = createClip({ name: 'AI MIDI', startTime: 2, duration: 4, midiNotes: [note(0, 1), note(3, 0.9)] });
    const { tracks } = repairMidiTiming([trackWith('T', clip)], 120, [{ time: 4, bpm: 240 }]);
    const notes = tracks[0]?.clips[0]?.midiNotes ?? [];
    expect(notes.map((n) => n.startTime)).toEqual([0, 8]);
    expect(notes[0]?.duration).toBe(2);
    expect(notes[1]?.duration).toBeCloseTo(3.6, 9);
  });

  it.each([
    ['a generated record', partInSeconds('AI MIDI', 8, 0.98, { generated: { kind: 'midi' } })],
    ['notes ending at 80 %', partInSeconds('AI MIDI', 8, 0.8)],
    ['notes ending at 103 %', partInSeconds('AI MIDI', 8, 1.03)],
    ['a slow tempo', partInSeconds('AI MIDI', 8, 0.98)],
    ['another name on its own', partInSeconds('Melody', 8, 0.98)],
    ['no notes', createClip({ name: 'AI MIDI', duration: 8, midiNotes: [] })],
  ])('leaves a part with %s alone', (label, clip) => {
    const bpm = label === 'a slow tempo' ? 70 : 120;
    const tracks = [trackWith('Lead', clip)];
    const result = repairMidiTiming(tracks, bpm, []);
    expect(result.convertedNames).toEqual([]);
    expect(result.tracks[0]).toBe(tracks[0]);
  });

  it('converts a multi-track result when every part of the set is suspect, reporting clip names', () => {
    const tracks = [
      trackWith('Drums', partInSeconds('Beat', 8, 0.9)),
      trackWith('Bass', partInSeconds('Line', 8.0004, 1.0)),
      trackWith('Pad', partInSeconds('Chords', 12, 0.95)),
    ];
    const { tracks: out, convertedNames } = repairMidiTiming(tracks, 120, []);
    expect(convertedNames).toEqual(['Beat', 'Line']);
    expect(out[2]).toBe(tracks[2]);
    expect(out[0]?.clips[0]?.midiNotes?.[1]?.startTime).toBeCloseTo(12.4, 9);
  });

  it('leaves the whole set alone when one part of it is not suspect', () => {
    const tracks = [
      trackWith('Drums', partInSeconds('Beat', 8, 0.9)),
      trackWith('Bass', partInSeconds('Line', 8, 0.5)),
    ];
    expect(repairMidiTiming(tracks, 120, []).convertedNames).toEqual([]);
  });

  it('leaves a set alone whose tracks hold more than one note clip from the start', () => {
    const tracks = [
      trackWith('Drums', partInSeconds('Beat', 8, 0.9), partInSeconds('Fill', 8, 0.9)),
      trackWith('Bass', partInSeconds('Line', 8, 0.95)),
    ];
    expect(repairMidiTiming(tracks, 120, []).convertedNames).toEqual([]);
  });

  it('keeps converted notes at least 0.001 beats long', () => {
    const clip = createClip({
      name: 'AI MIDI',
      duration: 8,
      midiNotes: [note(0, 0.0000001), note(7.5, 0.4)],
    });
    const { tracks } = repairMidiTiming([trackWith('T', clip)], 120, []);
    expect(tracks[0]?.clips[0]?.midiNotes?.[0]?.duration).toBe(0.001);
  });
});
