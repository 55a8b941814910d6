import { describe, expect, it } from 'vitest';
import { clipPlaybackRate, finishWarp, resampleLinear, scaleClipTimes, warpApplies, warpRatio } from './warp';

describe('warpRatio and playback rate', () => {
  it.each([
    [100, 120, 'complex', 1.2],
    [100, 120, 'off', 1],
    [100, 120, undefined, 1],
    [0, 120, 'beats', 1],
    [NaN, 120, 'beats', 1],
    [100, -1, 'tones', 1],
  ] as const)('%s → %s bpm in %s: %s', (from, to, mode, ratio) => {
    expect(warpRatio(from, to, mode)).toBe(ratio);
  });

  it.each([
    ['unstretched', {}, 1],
    ['stretched twice as long', { timeStretch: 2 }, 0.5],
    ['"repitch" 100 → 120 bpm plays at 1.2', { warpMode: 'repitch', originalBpm: 100 }, 1.2],
    ['"complex" keeps rate 1 (the buffer is stretched instead)', { warpMode: 'complex', originalBpm: 100 }, 1],
    ['clamped to 4', { timeStretch: 0.1, warpMode: 'beats', originalBpm: 30 }, 4],
    ['a bad stretch counts as 1', { timeStretch: -2 }, 1],
  ] as const)('%s', (_, clip, rate) => {
    expect(clipPlaybackRate(clip, 120)).toBeCloseTo(rate, 12);
  });

  it('applies only to positive ratios at least 10⁻⁴ from 1', () => {
    expect([1.2, 1.00009, 0.99995, 0, -1, NaN].map(warpApplies)).toEqual([true, false, false, false, false, false]);
  });
});

describe('scaleClipTimes', () => {
  it('multiplies the source-time fields that are set', () => {
    expect(scaleClipTimes({ offset: 1, loopEnd: 4, originalDuration: 12 }, 0.5)).toEqual({
      offset: 0.5,
      loopEnd: 2,
      originalDuration: 6,
    });
  });
  it.each([1, 0, -2, NaN])('leaves the clip alone for factor %s', (factor) => {
    const clip = { offset: 1 };
    expect(scaleClipTimes(clip, factor)).toBe(clip);
  });
});

describe('warp resampling', () => {
  it('reads the source at m·ratio by linear interpolation into ⌊L/ratio⌋ samples', () => {
    const out = resampleLinear(Float32Array.from([0, 1, 2, 3, 4, 5]), 1.5);
    expect([...out]).toEqual([0, 1.5, 3, 4.5]);
  });

  it('"complex-pro" pulls a quieter output towards the source level, by at most ×1.5', () => {
    const sampleRate = 8000;
    const source = { sampleRate, channels: [new Float32Array(4000).fill(0.5)] };
    const quiet = { sampleRate, channels: [new Float32Array(4000).fill(0.1)] };
    const matched = finishWarp(source, quiet, 2, 'complex-pro').channels[0]!;
    const plain = finishWarp(source, quiet, 2, 'complex').channels[0]!;
    expect(matched).toHaveLength(2000);
    expect(plain[1000]).toBeCloseTo(0.1, 6);
    expect(matched[1000]).toBeCloseTo(0.15, 6); // F limited to 2 → × 1.5
  });
});
