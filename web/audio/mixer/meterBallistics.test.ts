import { describe, expect, it } from 'vitest';
import { RESTING_METER, meterFill, peakToMeterDb, stepMeter, type MeterState } from './meterBallistics.ts';

function run(state: MeterState, steps: [peak: number, seconds: number][]): MeterState {
  return steps.reduce((s, [peak, seconds]) => stepMeter(s, peak, seconds), state);
}

describe('meter ballistics', () => {
  it('rises at once and falls at most 60 dB/s; a frame counts at most 0.1 s', () => {
    const up = stepMeter(RESTING_METER, 0.5, 1 / 60);
    expect(up.barDb).toBeCloseTo(-6.02, 2);
    expect(stepMeter(up, 0, 0.05).barDb).toBeCloseTo(-9.02, 2);
    expect(stepMeter(up, 0, 5).barDb).toBeCloseTo(-12.02, 2);
  });

  it('holds a peak 800 ms, then lets it fall 12 dB/s, never below the bar', () => {
    const peaked = stepMeter(RESTING_METER, 0.5, 0.01);
    const held = run(
      peaked,
      Array.from({ length: 7 }, () => [0.25, 0.1] as [number, number]),
    );
    expect(held.holdDb).toBeCloseTo(-6.02, 2);
    const falling = run(held, [
      [0.25, 0.1],
      [0.25, 0.1],
    ]);
    expect(falling.holdDb).toBeCloseTo(-6.02 - 1.2, 1);
    const floored = run(
      falling,
      Array.from({ length: 20 }, () => [0.25, 0.1] as [number, number]),
    );
    expect(floored.holdDb).toBeCloseTo(floored.barDb, 6);
  });

  it('lights the clip lamp at −1 dB and puts it out only at −6 dB or below', () => {
    const lit = stepMeter(RESTING_METER, 0.95, 0.01);
    expect(lit.clip).toBe(true);
    expect(stepMeter({ ...lit, holdDb: -3, barDb: -3 }, 0.5, 0.01).clip).toBe(true);
    expect(stepMeter({ ...lit, holdDb: -7, barDb: -7, heldSeconds: 1 }, 0.1, 0.01).clip).toBe(false);
  });

  it.each([
    [0, -60, 0],
    [Number.NaN, -60, 0],
    [1, 0, 1],
    [2, 0, 1],
    [0.001, -60, 0],
    [0.1, -20, 2 / 3],
  ])('a peak of %d reads %d dB and fills %d', (peak, db, fill) => {
    expect(peakToMeterDb(peak)).toBeCloseTo(db, 6);
    expect(meterFill(peakToMeterDb(peak))).toBeCloseTo(fill, 6);
  });
});
