import { describe, expect, it } from 'vitest';
import { createClip, projectWith } from '../../tests/support/testProject';
import type { Clip, Project } from '../model/types';
import {
  normaliseClipGain,
  pitchShiftClip,
  reverseClip,
  setClipFades,
  setClipGain,
  setGainEnvelope,
  setTransients,
  setWarpMarkers,
} from './clipSound';
import type { ClipRef } from './clips';
import { applyOutcome, isRefusal, type Outcome } from './outcome';

const audio = (id: string, fields: Partial<Clip> = {}) =>
  createClip({ id, name: id, startTime: 2, duration: 4, audioUrl: `${id}.wav`, ...fields });

function project(): Project {
  return projectWith([
    {
      id: 'track-1',
      clips: [
        audio('a', { volume: 0.5 }),
        audio('lock', { locked: true }),
        createClip({ id: 'midi', name: 'midi', midiNotes: [] }),
      ],
    },
  ]);
}

const ref = (clipId: string): ClipRef => ({ trackId: 'track-1', clipId });
const after = (outcome: Outcome, id = 'a') =>
  applyOutcome(project(), outcome).tracks[0]?.clips.find((c) => c.id === id) as Clip;

describe('setClipFades', () => {
  it.each([
    ['both lengths', { fadeIn: 1, fadeOut: 0.5 }, { fadeIn: 1, fadeOut: 0.5 }],
    ['one length keeps the other', { fadeOut: 0.25 }, { fadeIn: 0, fadeOut: 0.25 }],
    ['overlapping lengths scale down together', { fadeIn: 6, fadeOut: 2 }, { fadeIn: 8 / 3, fadeOut: 4 / 3 }],
    ['a 4 s clip with 3 s fades plays 2 s each', { fadeIn: 3, fadeOut: 3 }, { fadeIn: 2, fadeOut: 2 }],
    [
      'shapes only',
      { fadeInShape: 'equal-power', fadeOutShape: 's-curve' },
      { fadeInShape: 'equal-power', fadeOutShape: 's-curve' },
    ],
  ] as const)('%s', (_, fields, expected) => {
    const outcome = setClipFades(project(), ref('a'), fields);
    expect(after(outcome)).toMatchObject(expected);
  });

  it('reports what it set', () => {
    expect(setClipFades(project(), ref('a'), { fadeIn: 1.25, fadeOut: 0.5 })).toMatchObject({
      description: 'Set fades',
      report: 'Set fades on "a" (in 1.25s / out 0.5s)',
    });
  });

  it.each([
    ['nothing given', {}, 'setClipFades requires at least one of fadeIn / fadeOut / fadeInShape / fadeOutShape'],
    ['a negative length', { fadeIn: -1 }, 'Fade lengths must be non-negative finite seconds'],
    ['an infinite length', { fadeOut: Infinity }, 'Fade lengths must be non-negative finite seconds'],
    ['a NaN length', { fadeIn: NaN }, 'Fade lengths must be non-negative finite seconds'],
  ])('refuses %s', (_, fields, message) => {
    expect(setClipFades(project(), ref('a'), fields)).toEqual({ refused: message });
  });

  it('clamps an oversize length to the clip', () => {
    expect(after(setClipFades(project(), ref('a'), { fadeIn: 1e9 }))).toMatchObject({ fadeIn: 4, fadeOut: 0 });
  });
});

describe('refusals every sound edit shares', () => {
  const edits: [string, (p: Project, r: ClipRef) => Outcome][] = [
    ['fades', (p, r) => setClipFades(p, r, { fadeIn: 1 })],
    ['clip gain', (p, r) => setClipGain(p, r, 2)],
    ['normalise', normaliseClipGain],
    ['envelope', (p, r) => setGainEnvelope(p, r, [{ time: 0, value: 1 }])],
    ['pitch', (p, r) => pitchShiftClip(p, r, 3)],
    ['reverse', reverseClip],
    ['warp markers', (p, r) => setWarpMarkers(p, r, [])],
    ['transients', (p, r) => setTransients(p, r, [])],
  ];
  it.each(edits)('%s: a locked clip and a missing clip', (_, make) => {
    expect(make(project(), ref('lock'))).toEqual({ refused: 'Clip "lock" is locked' });
    expect(make(project(), ref('gone'))).toEqual({ refused: 'Clip "gone" not found' });
  });
});

describe('setGainEnvelope', () => {
  it('reads points measured from the clip start, sorted, with "linear" as the default curve', () => {
    const outcome = setGainEnvelope(project(), ref('a'), [
      { time: 3, value: 0.5, curve: 'step' },
      { time: 0, value: 1 },
    ]);
    expect(after(outcome).gainEnvelope).toEqual([
      { time: 0, value: 1, curve: 'linear' },
      { time: 3, value: 0.5, curve: 'step' },
    ]);
  });

  it.each([
    ['not an array', 'x', 'points must be an array'],
    [
      'value 2.5, naming its index',
      [
        { time: 0, value: 1 },
        { time: 1, value: 2.5 },
      ],
      'points[1].value must be within 0–2',
    ],
    ['a negative value', [{ time: 0, value: -0.1 }], 'points[0].value must be within 0–2'],
    [
      'a time past the clip',
      [{ time: 4.5, value: 1 }],
      'points[0].time must be within 0–4s, measured from the clip start (not the source or timeline)',
    ],
    [
      'a non-finite time',
      [{ time: NaN, value: 1 }],
      'points[0].time must be within 0–4s, measured from the clip start (not the source or timeline)',
    ],
  ])('refuses %s', (_, points, message) => {
    expect(setGainEnvelope(project(), ref('a'), points)).toEqual({ refused: message });
  });

  it('appends to the envelope when not replacing, and refuses to build on an invalid one', () => {
    const withOne = applyOutcome(project(), setGainEnvelope(project(), ref('a'), [{ time: 2, value: 1 }]));
    const appended = applyOutcome(withOne, setGainEnvelope(withOne, ref('a'), [{ time: 1, value: 0 }], false));
    expect(appended.tracks[0]?.clips[0]?.gainEnvelope?.map((p) => p.time)).toEqual([1, 2]);

    const broken = projectWith([{ id: 'track-1', clips: [audio('a', { gainEnvelope: [{ time: 0, value: 3 }] })] }]);
    expect(setGainEnvelope(broken, ref('a'), [{ time: 1, value: 1 }], false)).toEqual({
      refused: 'Existing envelope is invalid; replace it. points[0].value must be within 0–2',
    });
  });
});

describe('pitch, reverse and gain', () => {
  it.each([
    ['pitch +3', pitchShiftClip(project(), ref('a'), 3), { pitchShift: 3 }],
    ['pitch clamped to +24', pitchShiftClip(project(), ref('a'), 40), { pitchShift: 24 }],
    ['pitch clamped to −24', pitchShiftClip(project(), ref('a'), -30), { pitchShift: -24 }],
    ['reverse toggles', reverseClip(project(), ref('a')), { reversed: true }],
    ['clip gain clamped to 4', setClipGain(project(), ref('a'), 9), { volume: 4 }],
    ['normalise', normaliseClipGain(project(), ref('a')), { volume: 1 }],
  ])('%s', (_, outcome, expected) => {
    expect(after(outcome)).toMatchObject(expected);
  });

  it('refuses pitch and reverse on a clip without audio', () => {
    expect(pitchShiftClip(project(), ref('midi'), 2)).toEqual({
      refused: 'Cannot pitch-shift — clip has no audio (MIDI-only or empty clip)',
    });
    expect(reverseClip(project(), ref('midi'))).toEqual({
      refused: 'Cannot reverse — clip has no audio (MIDI-only or empty clip)',
    });
  });

  it('normalising tells the user and reports the old gain', () => {
    expect(normaliseClipGain(project(), ref('a'))).toMatchObject({
      notice: { kind: 'success', title: 'Clip gain normalized' },
      report: 'Normalized "a" gain to unity (was 0.5)',
    });
  });
});

describe('warp markers and transients', () => {
  it('gives markers fresh ids, sorts them and notes that "off" ignores them', () => {
    const outcome = setWarpMarkers(project(), ref('a'), [
      { sourceTime: 2, targetTime: 2.2 },
      { sourceTime: 1, targetTime: 1, pinned: true },
    ]);
    expect(isRefusal(outcome) ? null : outcome.report).toBe(
      'Set 2 warp markers on "a"; warpMode is "off", so they have no effect yet',
    );
    const markers = after(outcome).warpMarkers ?? [];
    expect(markers.map((m) => m.sourceTime)).toEqual([1, 2]);
    expect(new Set(markers.map((m) => m.id)).size).toBe(2);
  });

  it('appends transients in time order when not replacing', () => {
    const first = applyOutcome(project(), setTransients(project(), ref('a'), [{ time: 2, strength: 1 }]));
    const next = applyOutcome(
      first,
      setTransients(first, ref('a'), [{ time: 0.5, strength: 0.3, locked: true }], false),
    );
    expect(next.tracks[0]?.clips[0]?.transients).toEqual([
      { time: 0.5, strength: 0.3, locked: true },
      { time: 2, strength: 1, locked: false },
    ]);
  });
});
