import { describe, expect, it } from 'vitest';
import { EFFECT_BUILDERS, builderFor } from './buildEffectNode.ts';
import { EFFECT_PARAMS } from './effectParams.ts';
import { readParam, readParams } from './params.ts';
import { normaliseReverbParams } from './reverbParams.ts';

// Written out independently of the tables, so a type dropped from them is noticed.
const BUILT_IN_TYPES = [
  'reverb', 'convolution-reverb', 'delay', 'multitap-delay', 'gated-reverb', 'shimmer-reverb', 'beat-repeat',
  'eq', 'filter', 'dynamic-eq', 'auto-filter', 'tilt-eq', 'graphic-eq',
  'compressor', 'limiter', 'noise-gate', 'de-esser', 'multiband-compressor', 'transient-shaper', 'expander',
  'glue-compressor', 'opto-compressor',
  'chorus', 'phaser', 'flanger', 'tremolo', 'auto-pan', 'ring-mod', 'vibrato', 'doubler', 'trance-gate',
  'tape-wobble', 'frequency-shifter',
  'distortion', 'bitcrusher', 'saturation', 'amp-sim',
  'noise-removal', 'vocal-tuning',
  'pitch-shift', 'utility', 'mono-maker', 'mid-side', 'stereo-imager',
  'spectrum-analyzer', 'phase-meter', 'tuner',
]; // prettier-ignore

describe('builder table', () => {
  it('has one builder for each of the 47 built-in types and no others', () => {
    expect(BUILT_IN_TYPES).toHaveLength(47);
    expect(Object.keys(EFFECT_BUILDERS).sort()).toEqual([...BUILT_IN_TYPES].sort());
    expect(Object.keys(EFFECT_PARAMS).sort()).toEqual([...BUILT_IN_TYPES].sort());
  });

  it.each(BUILT_IN_TYPES)('%s reads its parameters through its table', (type) => {
    expect(builderFor(type)?.params).toBe(EFFECT_PARAMS[type as keyof typeof EFFECT_PARAMS]);
  });

  it('has no builder for unknown or external types, nor for inherited names', () => {
    for (const type of ['external', 'nope', 'toString', 'constructor']) expect(builderFor(type)).toBeUndefined();
  });
});

describe('parameter reading', () => {
  const every = Object.entries(EFFECT_PARAMS).flatMap(([type, table]) =>
    Object.entries(table).map(([name, range]) => ({ type, name, range })),
  );

  it.each(every)('$type.$name: default when missing or not finite, clamped otherwise', ({ range }) => {
    const [defaultValue, lo, hi] = range;
    expect(lo).toBeLessThanOrEqual(defaultValue);
    expect(defaultValue).toBeLessThanOrEqual(hi);
    for (const stored of [undefined, NaN, Infinity, -Infinity, '3', null])
      expect(readParam(stored, range)).toBe(defaultValue);
    expect(readParam(1e12, range)).toBe(hi);
    expect(readParam(-1e12, range)).toBe(lo);
    expect(readParam((lo + hi) / 2, range)).toBe((lo + hi) / 2);
  });

  it('reads a whole table at once', () => {
    expect(readParams({ frequency: 99999, gain: -3, extra: 5 }, EFFECT_PARAMS.eq)).toEqual({
      frequency: 20000,
      q: 1,
      gain: -3,
    });
  });
});

describe('normaliseReverbParams', () => {
  it('rescales a legacy roomSize in seconds when no size is stored', () => {
    expect(normaliseReverbParams({ roomSize: 3 }).size).toBeCloseTo(0.6, 12);
    expect(normaliseReverbParams({ roomSize: 0.7 }).size).toBe(0.7);
    expect(normaliseReverbParams({ roomSize: 3, size: 0.2 }).size).toBe(0.2);
  });

  it('lets stored values win over overrides, which win over the base defaults', () => {
    const p = normaliseReverbParams({ decay: 9, type: 2.6 }, { decay: 3.5, diffusion: 0.85 });
    expect(p).toMatchObject({ decay: 9, diffusion: 0.85, damping: 0.4, type: 3 });
  });

  it('clamps every ranged value and the type', () => {
    const p = normaliseReverbParams({ size: 7, decay: 0, predelay: 2, lowCut: 5, highCut: 1e6, type: -4, width: NaN });
    expect(p).toMatchObject({ size: 1, decay: 0.1, predelay: 0.5, lowCut: 20, highCut: 20000, type: 0, width: 1 });
  });
});
