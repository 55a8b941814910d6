import { describe, expect, it } from 'vitest';
import { computePeaks } from './peaks';

describe('computePeaks', () => {
  it('keeps a one-sample click that an average would hide, from whichever channel holds it', () => {
    const left = new Float32Array(1000);
    const right = new Float32Array(1000);
    left[250] = 0.9;
    right[760] = -0.7;
    const { min, max } = computePeaks([left, right], 4);
    expect(Array.from(max)).toEqual([0, Math.fround(0.9), 0, 0]);
    expect(Array.from(min)).toEqual([0, 0, 0, Math.fround(-0.7)]);
  });

  it('covers every sample once when the length does not divide evenly', () => {
    const ramp = Float32Array.from({ length: 10 }, (_, i) => i);
    const { min, max } = computePeaks([ramp], 3);
    expect(Array.from(min)).toEqual([0, 3, 6]);
    expect(Array.from(max)).toEqual([2, 5, 9]);
  });

  it('gives flat bins for silence, no audio, and more bins than samples', () => {
    expect(Array.from(computePeaks([], 3).max)).toEqual([0, 0, 0]);
    const short = computePeaks([Float32Array.from([0.5, -0.5])], 4);
    expect(Array.from(short.max)).toEqual([0.5, 0.5, -0.5, -0.5]);
  });
});
