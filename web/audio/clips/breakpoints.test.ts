import { describe, expect, it } from 'vitest';
import { clampLaneValue, curveValueAt, segmentCurveAt } from './breakpoints';
import type { Breakpoint } from './types';

const points: Breakpoint[] = [
  { time: 4, value: 0 },
  { time: 0, value: 1, curve: 'exponential' },
  { time: 2, value: 0.5, curve: 'step' },
  { time: NaN, value: 9 },
];

describe('curveValueAt', () => {
  it.each([
    ['no points', [], 1, 0],
    ['one point', [{ time: 3, value: 0.7 }], 10, 0.7],
    ['before the first', points, -1, 1],
    ['exponential segment', points, 1, 1 + (0.5 - 1) * 0.25],
    ['step segment', points, 3, 0.5],
    ['past the last', points, 9, 0],
    [
      'two points at one time jump',
      [
        { time: 0, value: 0 },
        { time: 1, value: 0 },
        { time: 1, value: 1 },
        { time: 2, value: 1 },
      ],
      1.5,
      1,
    ],
    [
      'linear segment',
      [
        { time: 0, value: 0 },
        { time: 2, value: 1 },
      ],
      0.5,
      0.25,
    ],
  ] as const)('%s', (_, list, t, expected) => {
    expect(curveValueAt(list, t)).toBeCloseTo(expected, 12);
  });
});

describe('segmentCurveAt', () => {
  it.each([
    [-1, 'linear'],
    [0.5, 'exponential'],
    [2, 'step'],
    [3.9, 'step'],
    [5, 'linear'],
  ] as const)('at %s', (t, curve) => {
    expect(segmentCurveAt(points, t)).toBe(curve);
  });

  it('is "linear" with fewer than two points', () => {
    expect(segmentCurveAt([{ time: 0, value: 1, curve: 'step' }], 1)).toBe('linear');
  });
});

describe('clampLaneValue', () => {
  it.each([
    [0.5, 0.5],
    [3, 1],
    [-4, -1],
    [NaN, 0],
    [Infinity, 0],
  ])('%s → %s', (value, expected) => {
    expect(clampLaneValue(value, { min: -1, max: 1 })).toBe(expected);
  });
});
