import { describe, expect, it } from 'vitest';
import { compressorMakeupGain } from './compressorMakeup.ts';

const makeupDb = (threshold: number, knee: number, ratio: number) =>
  20 * Math.log10(compressorMakeupGain({ threshold, knee, ratio }));

describe('compressorMakeupGain', () => {
  it('is 0.6 × the drop of a full-scale input on a hard knee', () => {
    // −24 dB at 4:1 brings 0 dBFS down to −18 dB.
    expect(makeupDb(-24, 0, 4)).toBeCloseTo(0.6 * 18, 9);
    expect(makeupDb(-6, 0, 20)).toBeCloseTo(0.6 * 5.7, 9);
  });

  it('adds nothing where the curve leaves full scale alone', () => {
    expect(makeupDb(-30, 10, 1)).toBeCloseTo(0, 1);
    expect(makeupDb(0, 6, 8)).toBeCloseTo(0, 9);
  });

  it('lies between the hard knees at the threshold and at the knee’s end', () => {
    // The soft knee starts bending at the threshold but stays above the hard-knee line.
    for (const [threshold, knee, ratio] of [
      [-24, 6, 3],
      [-28, 2, 6],
      [-40, 30, 12],
    ] as const) {
      const soft = makeupDb(threshold, knee, ratio);
      expect(soft).toBeLessThan(makeupDb(threshold, 0, ratio));
      expect(soft).toBeGreaterThan(makeupDb(threshold + knee, 0, ratio));
    }
  });
});
