import { describe, expect, it } from 'vitest';
import type { Clip, Project } from '../model/types';
import {
  addClip,
  cropToRange,
  deleteClip,
  deleteRange,
  duplicateClipAfter,
  duplicateClipInPlace,
  moveClip,
  moveClipToTrack,
  pasteClips,
  resizeClip,
  setClipField,
  splitClipAt,
  stretchClipBy,
  toggleClipFlag,
  trimClip,
  type ClipRef,
} from './clips';
import { applyOutcome, isRefusal, type Outcome } from './outcome';
import { createClip, projectWith } from '../../tests/support/testProject';

const clip = (id: string, startTime: number, duration: number, fields: Partial<Clip> = {}) =>
  createClip({ id, name: id, startTime, duration, audioUrl: `${id}.wav`, ...fields });

function project(clips: Clip[] = [clip('a', 2, 4), clip('b', 6, 2), clip('lock', 10, 4, { locked: true })]): Project {
  return projectWith([
    { id: 'track-1', color: '#111111', clips },
    { id: 'track-2', color: '#222222' },
  ]);
}

const ref = (clipId: string, trackId = 'track-1'): ClipRef => ({ trackId, clipId });
const clipsOf = (p: Project, trackId = 'track-1') => p.tracks.find((t) => t.id === trackId)?.clips ?? [];
const find = (p: Project, id: string, trackId = 'track-1') => clipsOf(p, trackId).find((c) => c.id === id);
const label = (o: Outcome) => (isRefusal(o) ? o.refused : o.description);

describe('single-clip edits', () => {
  const p = project();
  it.each([
    ['move', moveClip(p, ref('a'), 3.5), 'Move clip', { startTime: 3.5 }],
    ['move below 0', moveClip(p, ref('a'), -4), 'Move clip', { startTime: 0 }],
    ['resize', resizeClip(p, ref('a'), 1.25), 'Resize clip', { duration: 1.25 }],
    ['resize to nothing', resizeClip(p, ref('a'), 0), 'Resize clip', { duration: 0.001 }],
    ['stretch', stretchClipBy(p, ref('a'), 2), 'Time-stretch clip', { duration: 8, timeStretch: 2 }],
    ['trim', trimClip(p, ref('a'), 3), 'Trim clip', { startTime: 3, duration: 3, offset: 1 }],
    ['mute', toggleClipFlag(p, ref('a'), 'muted'), 'Update clip', { muted: true }],
    ['set volume', setClipField(p, ref('a'), 'volume', 9), 'Update clip', { volume: 4 }],
  ] as const)('%s', (_, outcome, description, fields) => {
    expect(label(outcome)).toBe(description);
    expect(find(applyOutcome(p, outcome), 'a')).toMatchObject(fields);
  });

  it.each([
    ['move', moveClip(project(), ref('lock'), 0)],
    ['resize', resizeClip(project(), ref('lock'), 1)],
    ['split', splitClipAt(project(), ref('lock'), 12)],
    ['trim', trimClip(project(), ref('lock'), 11)],
    ['stretch', stretchClipBy(project(), ref('lock'), 2)],
    ['move to track', moveClipToTrack(project(), ref('lock'), 'track-2', 0)],
    ['missing clip', moveClip(project(), ref('nope'), 0)],
  ])('leaves a locked or missing clip alone: %s', (_, outcome) => {
    expect(outcome).toEqual({ refused: null });
  });

  it('reports trim refusals with their texts', () => {
    expect(trimClip(project(), ref('a'), 6)).toEqual({
      refused: 'Trim would remove the whole clip (end is at 6s on the timeline)',
    });
  });

  it('adds a clip in the track colour', () => {
    const next = applyOutcome(
      project(),
      addClip(project(), 'track-2', { name: 'Take', startTime: 1, color: '#ffffff' }),
    );
    expect(clipsOf(next, 'track-2')[0]).toMatchObject({ name: 'Take', startTime: 1, duration: 4, color: '#222222' });
  });

  it('moves a clip to another track, taking its colour', () => {
    const next = applyOutcome(project(), moveClipToTrack(project(), ref('a'), 'track-2', 20));
    expect(find(next, 'a')).toBeUndefined();
    expect(find(next, 'a', 'track-2')).toMatchObject({ startTime: 20, color: '#222222' });
  });

  it('splits a clip into two in its place', () => {
    const next = applyOutcome(project(), splitClipAt(project(), ref('a'), 3));
    expect(clipsOf(next).map((c) => [c.name, c.startTime, c.duration])).toEqual([
      ['a', 2, 1],
      ['a (R)', 3, 3],
      ['b', 6, 2],
      ['lock', 10, 4],
    ]);
    expect(splitClipAt(project(), ref('a'), 2.04)).toEqual({ refused: null });
  });

  it('duplicates in place and after, pushing past clips in the way', () => {
    const inPlace = applyOutcome(project(), duplicateClipInPlace(project(), ref('a')));
    expect(clipsOf(inPlace).filter((c) => c.startTime === 2)).toHaveLength(2);
    // "a" ends at 6 where "b" sits (6–8), then "lock" (10–14) is in the way of 8–12: lands at 14.
    const after = applyOutcome(project(), duplicateClipAfter(project(), ref('a')));
    expect(clipsOf(after).at(-1)).toMatchObject({ name: 'a (copy)', startTime: 14, duration: 4 });
  });

  it('pastes copies at T keeping their spacing, in the target track colour', () => {
    const source = project();
    const next = applyOutcome(source, pasteClips(source, 'track-2', clipsOf(source).slice(0, 2).reverse(), 30));
    expect(clipsOf(next, 'track-2').map((c) => [c.name, c.startTime, c.color])).toEqual([
      ['b (paste)', 34, '#222222'],
      ['a (paste)', 30, '#222222'],
    ]);
    expect(clipsOf(next, 'track-2').map((c) => c.id)).not.toContain('a');
  });

  it('deletes a clip', () => {
    expect(clipsOf(applyOutcome(project(), deleteClip(project(), ref('b')))).map((c) => c.id)).toEqual(['a', 'lock']);
  });
});

describe('range edits on chosen tracks', () => {
  it('crops overlapping clips to the range, advancing offsets; locked clips and other tracks stay', () => {
    const p = projectWith([
      {
        id: 'track-1',
        clips: [clip('a', 2, 4), clip('b', 6, 2), clip('lock', 10, 4, { locked: true }), clip('far', 20, 2)],
      },
      { id: 'track-2', clips: [clip('other', 0, 30)] },
    ]);
    const next = applyOutcome(p, cropToRange(p, ['track-1'], 3, 11));
    expect(clipsOf(next).map((c) => [c.id, c.startTime, c.duration, c.offset ?? 0])).toEqual([
      ['a', 3, 3, 1],
      ['b', 6, 2, 0],
      ['lock', 10, 4, 0],
      ['far', 20, 2, 0],
    ]);
    expect(clipsOf(next, 'track-2')[0]).toMatchObject({ startTime: 0, duration: 30 });
  });

  it('removes a clip whose overlap with the crop range is too short to keep, instead of keeping it whole', () => {
    const p = projectWith([
      {
        id: 'track-1',
        clips: [clip('tail', 2, 4), clip('head', 10.97, 4), clip('inside', 7, 2), clip('long', 0, 20)],
      },
    ]);
    const next = applyOutcome(p, cropToRange(p, ['track-1'], 5.97, 11));
    expect(clipsOf(next).map((c) => [c.id, c.startTime, c.duration])).toEqual([
      ['inside', 7, 2],
      ['long', 5.97, expect.closeTo(5.03, 9)],
    ]);
    // A range narrower than the shortest piece leaves nothing of the clips it crosses.
    expect(clipsOf(applyOutcome(p, cropToRange(p, ['track-1'], 8, 8.02))).map((c) => c.id)).toEqual(['tail', 'head']);
  });

  it('deletes a range, keeping the outside parts as new clips of at least 0.05 s', () => {
    const p = projectWith([
      { id: 'track-1', clips: [clip('a', 2, 4), clip('edge', 7.97, 4), clip('lock', 4, 1, { locked: true })] },
    ]);
    const next = applyOutcome(p, deleteRange(p, ['track-1'], 3, 8));
    const pieces = clipsOf(next);
    expect(pieces.map((c) => [c.name, c.startTime, c.duration, c.offset ?? 0])).toEqual([
      ['a', 2, 1, 0],
      ['edge', 8, expect.closeTo(3.97, 9), expect.closeTo(0.03, 9)], // its 0.03 s before the range is too short to keep
      ['lock', 4, 1, 0],
    ]);
    expect(pieces[0]?.id).not.toBe('a');
    expect(label(deleteRange(p, ['track-1'], 5, 5))).toBeNull();
    expect(applyOutcome(p, deleteRange(p, ['track-1'], 40, 50))).toBe(p);
  });
});
