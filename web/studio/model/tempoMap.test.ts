import { describe, expect, it } from 'vitest';
import { MeterMap, TempoMap } from './tempoMap';

describe('TempoMap', () => {
  // 120 bpm for 10 s (20 beats), then 60 bpm.
  const map = new TempoMap(120, [{ time: 10, bpm: 60 }]);

  it.each([
    [0, 0],
    [5, 10],
    [10, 20],
    [12, 22],
    [30, 40],
    [-1, 0],
    [NaN, 0],
  ])('secToBeat(%s) = %s', (seconds, beats) => {
    expect(map.secToBeat(seconds)).toBeCloseTo(beats, 9);
  });

  it.each([
    [10, 5],
    [20, 10],
    [22, 12],
    [40, 30],
    [0, 0],
    [-4, 0],
    [Infinity, 0],
  ])('beatToSec(%s) = %s', (beats, seconds) => {
    expect(map.beatToSec(beats)).toBeCloseTo(seconds, 9);
  });

  it('round-trips across several changes', () => {
    const varied = new TempoMap(90, [
      { time: 7.3, bpm: 140 },
      { time: 2, bpm: 75 },
      { time: 15, bpm: 201 },
    ]);
    for (const t of [0.5, 2, 3.3, 7.3, 9, 15, 21.7]) expect(varied.beatToSec(varied.secToBeat(t))).toBeCloseTo(t, 9);
    expect(varied.bpmAt(1)).toBe(90);
    expect(varied.bpmAt(5)).toBe(75);
    expect(varied.bpmAt(100)).toBeCloseTo(201, 9);
  });

  it('clamps tempos, drops unusable changes and lets a change at 0 replace the base', () => {
    const clamped = new TempoMap(0, [
      { time: 0, bpm: 1000 },
      { time: -1, bpm: 60 },
      { time: NaN, bpm: 60 },
      { time: 4, bpm: NaN },
    ]);
    expect(clamped.isConstant).toBe(true);
    expect(clamped.bpmAt(3)).toBe(400);
    expect(new TempoMap(-5).bpmAt(0)).toBe(120);
    expect(new TempoMap(5).secondsPerBeatAt(0)).toBe(3);
    expect(map.isConstant).toBe(false);
  });
});

describe('MeterMap', () => {
  it('starts with the base meter unless a change sits at 0, and a change at the same time replaces the last', () => {
    const map = new MeterMap(
      [4, 4],
      [
        { time: 8, numerator: 3, denominator: 4 },
        { time: 8 + 1e-10, numerator: 6, denominator: 8 },
        { time: 2, numerator: 0, denominator: 4 },
      ],
    );
    expect(map.segments).toEqual([
      { time: 0, numerator: 4, denominator: 4 },
      { time: 8 + 1e-10, numerator: 6, denominator: 8 },
    ]);
    expect(map.beatsPerBarAt(9)).toBe(3);
    expect(new MeterMap([4, 4], [{ time: 0, numerator: 7, denominator: 8 }]).segments).toEqual([
      { time: 0, numerator: 7, denominator: 8 },
    ]);
  });

  it('walks bars across a meter change and stops at the duration or after 10000 bars', () => {
    const map = new MeterMap([4, 4], [{ time: 4, numerator: 3, denominator: 4 }]);
    expect(map.barLines(8, 0.5).map((l) => [l.time, l.numerator])).toEqual([
      [0, 4],
      [2, 4],
      [4, 3],
      [5.5, 3],
      [7, 3],
    ]);
    expect(map.barLines(1e9, 0.5)).toHaveLength(10000);
  });
});
