import { describe, expect, it } from 'vitest';
import { dbToGain, gainToDb } from './decibels';

describe('decibel helpers', () => {
  it.each([
    [0, 1],
    [-6, 0.501187],
    [6, 1.995262],
    [-20, 0.1],
    [-Infinity, 0],
  ])('%s dB is a gain of %s', (db, gain) => {
    expect(dbToGain(db)).toBeCloseTo(gain, 6);
  });

  it.each([
    [1, undefined, 0],
    [0.1, undefined, -20],
    [0, undefined, -120],
    [-1, undefined, -120],
    [0, 1e-3, -60],
    [1e-9, 1e-3, -60],
  ])('gain %s with floor %s is %s dB', (gain, floor, db) => {
    expect(gainToDb(gain, floor)).toBeCloseTo(db, 9);
  });

  it('round-trips above the floor', () => {
    for (const db of [-90, -33.3, 0, 12.5]) expect(gainToDb(dbToGain(db))).toBeCloseTo(db, 9);
  });
});
