import { describe, expect, it } from 'vitest';
import { ampCurve, bitcrushCurve, distortionCurve, saturationCurve } from './curves.ts';
import {
  cabinetImpulse,
  gatedImpulse,
  impulseChannels,
  impulseKey,
  mulberry32,
  normaliseImpulseShape,
} from './impulses.ts';
import { delaySeconds } from './builders/delay.ts';
import { readDynamicBands } from './builders/eq.ts';
import { vocalTuningParams } from './builders/repair.ts';
import { DEFAULT_DYNAMIC_BANDS } from './effectParams.ts';

describe('generated impulses', () => {
  it('mulberry32 repeats for a seed, stays in 0..1, and treats seed 0 as 1', () => {
    const draw = (seed: number) => Array.from({ length: 1000 }, mulberry32(seed));
    const values = draw(42);
    expect(draw(42)).toEqual(values);
    expect(draw(43)).not.toEqual(values);
    expect(values.every((v) => v >= 0 && v < 1)).toBe(true);
    expect(values.reduce((a, b) => a + b) / values.length).toBeCloseTo(0.5, 1);
    expect(draw(0)).toEqual(draw(1));
  });

  it('normalises the shape and keys the cache by size, decay, type and rate', () => {
    const shape = normaliseImpulseShape({ roomSize: 9, decay: NaN, type: 2.4 });
    expect(shape).toEqual({ roomSize: 5, decay: 2, type: 2 });
    expect(impulseKey(shape, 44100)).toBe('5-2-2-44100');
  });

  it.each([0, 1, 2, 3])('type %d: two distinct channels of ⌊rate × roomSize⌋ frames that decay to silence', (type) => {
    const [left, right] = impulseChannels({ roomSize: 0.5, decay: 2, type }, 8000);
    expect(left).toHaveLength(4000);
    expect(right).not.toEqual(left);
    const energy = (from: number, to: number) => left!.subarray(from, to).reduce((sum, v) => sum + v * v, 0);
    expect(energy(3600, 4000)).toBeLessThan(energy(400, 800) * 0.05);
    expect(impulseChannels({ roomSize: 0.5, decay: 2, type }, 8000)[0]).toEqual(left);
  });

  it('the hall impulse fades in over its first 6 %', () => {
    const [left] = impulseChannels({ roomSize: 1, decay: 2, type: 1 }, 8000);
    expect(Math.abs(left![0]!)).toBe(0);
  });

  it('cuts a gated copy after the hold and fades its last 3 ms to zero', () => {
    const source = [new Float32Array(8000).fill(1), new Float32Array(8000).fill(-1)];
    const [left, right] = gatedImpulse(source, 0.1, 8000);
    expect(left).toHaveLength(800);
    const fade = 24; // 3 ms at 8 kHz
    expect(left![800 - fade]).toBe(1);
    expect(left![800 - fade + 1]).toBeCloseTo((fade - 1) / fade, 6);
    expect(left![799]).toBeCloseTo(1 / fade, 6);
    expect(right![799]).toBeCloseTo(-1 / fade, 6);
    expect(source[0]![799]).toBe(1);
  });

  it('the cabinet impulse is 40 ms with a peak of exactly 1', () => {
    const channels = cabinetImpulse(0.5, 8000);
    expect(channels[0]).toHaveLength(320);
    expect(Math.max(...channels.flatMap((c) => Array.from(c, Math.abs)))).toBe(1);
  });
});

describe('waveshaper curves', () => {
  it.each([0, 1, 2, 3])('distortion mode %d spans −1..1 at most and passes zero', (mode) => {
    const curve = distortionCurve(0.2, mode);
    expect(curve).toHaveLength(8192);
    expect(Math.max(...Array.from(curve, Math.abs))).toBeCloseTo(1, 6);
    expect(Math.abs(curve[4095]! + curve[4096]!)).toBeLessThan(0.02);
  });

  it('fuzz is asymmetric and foldback folds back', () => {
    const fuzz = distortionCurve(0.05, 2);
    expect(fuzz[8191]!).toBeGreaterThan(-fuzz[0]!);
    const fold = distortionCurve(0.05, 3); // gain 2.45: the ends fold back inside ±1
    expect(Math.abs(fold[8191]!)).toBeLessThan(1);
  });

  it('saturation maps ±1 to ±1 (tape) and keeps zero at zero (tube)', () => {
    const tape = saturationCurve(4, false);
    expect(tape[0]).toBeCloseTo(-1, 6);
    expect(tape[8191]).toBeCloseTo(1, 6);
    const tube = saturationCurve(4, true);
    expect(Math.abs(tube[4096]!)).toBeLessThan(0.01);
  });

  it('the bitcrusher staircase has 2^bits steps per unit', () => {
    const curve = bitcrushCurve(2);
    expect(new Set(curve).size).toBe(9); // −1, −0.75 … 1
    expect(curve[65535]).toBe(1);
  });

  it('the amp curve is softer below zero', () => {
    const curve = ampCurve(5);
    expect(curve[8191]).toBeCloseTo(Math.tanh(5), 6);
    expect(curve[0]).toBeCloseTo(0.9 * Math.tanh(-4), 6);
  });
});

describe('builder arithmetic', () => {
  it.each([
    [0, 0.3, 0.3],
    [120, 0.5, 0.25],
    [120, 0, 0.25], // half a beat
    [1, 1, 5], // capped at the line's 5 s
  ])('delay at syncBpm %d and time %d waits %d s', (syncBpm, time, seconds) => {
    expect(delaySeconds(syncBpm, time)).toBe(seconds);
  });

  it('vocal tuning maps retune speed to 5–400 ms and rounds key and scale', () => {
    expect(vocalTuningParams({ semitones: 2, pitchCorrection: 0.8, key: 3.6, scale: 1.2, retune: 1 })).toEqual({
      semitones: 2,
      strength: 0.8,
      key: 4,
      scale: 1,
      retuneMs: 5,
    });
    expect(vocalTuningParams({ semitones: 0, pitchCorrection: 0, key: 0, scale: 0, retune: 0 }).retuneMs).toBe(400);
  });

  it('dynamic EQ uses the default bands when the insert has none, and reads stored bands defensively', () => {
    expect(readDynamicBands(undefined)).toEqual(DEFAULT_DYNAMIC_BANDS);
    expect(readDynamicBands([])).toEqual(DEFAULT_DYNAMIC_BANDS);
    const [band] = readDynamicBands([{ frequency: 1e9, ratio: 'x', mode: 'boost', enabled: false }]);
    expect(band).toMatchObject({ id: 'band-0', frequency: 20000, ratio: 2, mode: 'boost', enabled: false, q: 1 });
  });
});
