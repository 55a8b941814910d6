import { describe, expect, it } from 'vitest';
import type { Clip, Project } from '../model/types';
import { applyOutcome } from './outcome';
import { deleteTime, duplicateRange, insertTime, shiftTime, splitAllAt } from './range';
import { createClip, projectWith } from '../../tests/support/testProject';

const clip = (id: string, startTime: number, duration: number, fields: Partial<Clip> = {}) =>
  createClip({ id, name: id, startTime, duration, audioUrl: `${id}.wav`, ...fields });

function song(): Project {
  return projectWith(
    [
      {
        id: 'track-1',
        clips: [clip('a', 0, 4), clip('b', 6, 4), clip('lock', 3, 4, { locked: true })],
        automationLanes: [
          {
            id: 'lane-1',
            parameter: 'volume',
            label: 'Volume',
            enabled: true,
            visible: true,
            color: '#3b82f6',
            min: 0,
            max: 1,
            points: [
              { time: 1, value: 0.1 },
              { time: 5, value: 0.5 },
              { time: 8, value: 0.8 },
            ],
          },
        ],
      },
    ],
    {
      length: 20,
      markers: [
        { id: 'm1', name: 'Intro', time: 1, color: '#3b82f6', type: 'marker' },
        { id: 'm2', name: 'Hook', time: 5, color: '#3b82f6', type: 'marker' },
        { id: 'r1', name: 'Verse', time: 2, endTime: 9, color: '#3b82f6', type: 'region' },
      ],
      tempoChanges: [
        { time: 5, bpm: 90 },
        { time: 9, bpm: 140 },
      ],
      timeSignatureChanges: [{ time: 8, numerator: 3, denominator: 4 }],
    },
  );
}

const clipSpans = (p: Project) =>
  (p.tracks[0]?.clips ?? [])
    .map((c) => [c.name, c.startTime, c.duration])
    .sort((x, y) => (x[1] as number) - (y[1] as number));
const points = (p: Project) => p.tracks[0]?.automationLanes[0]?.points.map((pt) => [pt.time, pt.value]);

describe('project-wide range edits', () => {
  it('split at T splits every unlocked clip that spans T', () => {
    const next = applyOutcome(song(), splitAllAt(2));
    expect(clipSpans(next)).toEqual([
      ['a', 0, 2],
      ['a (R)', 2, 2],
      ['lock', 3, 4],
      ['b', 6, 4],
    ]);
  });

  it('shift moves clips, points, markers, region ends, tempo and meter changes at or after T, and grows the length', () => {
    const next = applyOutcome(song(), shiftTime(5, 2));
    expect(clipSpans(next)).toEqual([
      ['a', 0, 4],
      ['lock', 3, 4],
      ['b', 8, 4],
    ]);
    expect(points(next)).toEqual([
      [1, 0.1],
      [7, 0.5],
      [10, 0.8],
    ]);
    expect(next.markers?.map((m) => [m.name, m.time, m.endTime])).toEqual([
      ['Intro', 1, undefined],
      ['Hook', 7, undefined],
      ['Verse', 2, 11],
    ]);
    expect(next.tempoChanges?.map((c) => c.time)).toEqual([7, 11]);
    expect(next.timeSignatureChanges?.map((c) => c.time)).toEqual([10]);
    expect(next.length).toBe(22);
  });

  it('a backwards shift never goes below 0 and leaves the length', () => {
    const next = applyOutcome(song(), shiftTime(5, -10));
    expect(next.tempoChanges?.map((c) => c.time)).toEqual([0, 0]);
    expect(next.length).toBe(20);
  });

  it('insert time splits at T first, then shifts', () => {
    const next = applyOutcome(song(), insertTime(2, 3));
    expect(clipSpans(next)).toEqual([
      ['a', 0, 2],
      ['a (R)', 5, 2],
      ['lock', 6, 4],
      ['b', 9, 4],
    ]);
    expect(next.markers?.find((m) => m.id === 'r1')).toMatchObject({ time: 5, endTime: 12 });
  });

  it('delete time removes what lies inside and closes the gap; locked clips stay', () => {
    const next = applyOutcome(song(), deleteTime(2, 7));
    expect(clipSpans(next)).toEqual([
      ['a', 0, 2],
      ['b (R)', 2, 3],
      ['lock', 3, 4],
    ]);
    expect(points(next)).toEqual([
      [1, 0.1],
      [3, 0.8],
    ]);
    // The region starting at 2 lies inside and goes; the Hook marker at 5 too.
    expect(next.markers?.map((m) => m.name)).toEqual(['Intro']);
    expect(next.tempoChanges).toEqual([{ time: 4, bpm: 140 }]);
    expect(next.timeSignatureChanges).toEqual([{ time: 3, numerator: 3, denominator: 4 }]);
  });

  it('delete time ends a region that reaches into the span where the span began', () => {
    const p = {
      ...song(),
      markers: [{ id: 'r', name: 'R', time: 1, endTime: 4, color: '#3b82f6', type: 'region' as const }],
    };
    expect(applyOutcome(p, deleteTime(2, 7)).markers?.[0]).toMatchObject({ time: 1, endTime: 2 });
  });

  it('duplicate range repeats clips, points, markers, tempo and meter changes right after the range', () => {
    const next = applyOutcome(song(), duplicateRange(4, 9));
    expect(clipSpans(next)).toEqual([
      ['a', 0, 4],
      ['lock', 3, 4],
      ['b', 6, 3],
      ['b', 11, 3],
      ['b (R)', 14, 1],
    ]);
    expect(points(next)).toEqual([
      [1, 0.1],
      [5, 0.5],
      [8, 0.8],
      [10, 0.5],
      [13, 0.8],
    ]);
    expect(next.markers?.map((m) => [m.name, m.time])).toEqual([
      ['Intro', 1],
      ['Hook', 5],
      ['Verse', 2],
      ['Hook', 10],
    ]);
    expect(new Set(next.markers?.map((m) => m.id)).size).toBe(4);
    expect(next.tempoChanges?.map((c) => [c.time, c.bpm])).toEqual([
      [5, 90],
      [10, 90],
      [14, 140],
    ]);
    expect(next.timeSignatureChanges?.map((c) => c.time)).toEqual([8, 13]);
    expect(next.length).toBe(25);
  });

  it('a split where no clip spans T changes nothing, so the store records no entry', () => {
    const p = song();
    expect(applyOutcome(p, splitAllAt(15))).toBe(p);
  });

  it.each([
    ['split at a negative time', splitAllAt(-1)],
    ['shift by 0', shiftTime(1, 0)],
    ['insert nothing', insertTime(1, 0)],
    ['delete an empty range', deleteTime(3, 3)],
    ['duplicate a reversed range', duplicateRange(5, 2)],
  ])('ignores %s', (_, outcome) => {
    expect(outcome).toEqual({ refused: null });
  });
});
