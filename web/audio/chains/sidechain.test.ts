import { describe, expect, it } from 'vitest';
import { duckerSettings, duckRampSeconds, gainReductionDb, keyLevelDb } from './sidechain.ts';

describe('sidechain gain reduction', () => {
  it.each([
    // level, threshold, ratio → reduction in dB
    [-10, -20, 4, 7.5],
    [-20, -20, 4, 0],
    [-30, -20, 4, 0],
    [0, -20, 2, 10],
    [0, -20, 1, 0],
    [-6, -30, 20, 22.8],
    [-120, -60, 4, 0],
  ])('level %d dB over threshold %d dB at %d:1 reduces %d dB', (level, threshold, ratio, reduction) => {
    expect(gainReductionDb(level, threshold, ratio)).toBeCloseTo(reduction, 10);
  });

  it.each([
    [1, 0],
    [0.1, -20],
    [1e-6, -120],
    [0, -120],
  ])('an RMS of %d reads %d dB', (rms, db) => {
    expect(keyLevelDb(rms)).toBeCloseTo(db, 10);
  });

  it('reads settings with defaults and floors', () => {
    expect(duckerSettings({})).toEqual({ thresholdDb: -20, ratio: 4, attack: 0.01, release: 0.15 });
    expect(duckerSettings({ threshold: -30, ratio: 0.5, attack: 0, release: Number.NaN })).toEqual({
      thresholdDb: -30,
      ratio: 1,
      attack: 0.001,
      release: 0.15,
    });
  });

  it('ducks at the attack and lets go at the release, never faster than 8 ms', () => {
    const settings = { thresholdDb: -20, ratio: 4, attack: 0.002, release: 0.3 };
    expect(duckRampSeconds(0.5, 1, settings)).toBe(0.008);
    expect(duckRampSeconds(1, 0.5, settings)).toBe(0.3);
    expect(duckRampSeconds(0.5, 0.5, { ...settings, release: 0.05 })).toBe(0.05);
  });
});
