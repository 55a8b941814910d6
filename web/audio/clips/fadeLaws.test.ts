import { describe, expect, it } from 'vitest';
import { FADE_SHAPES, fadeInGain, fadeOutGain } from './fadeLaws';

/** The laws as written for people: g(t) of each shape. */
const FORMULAS: Record<string, (t: number) => number> = {
  linear: (t) => t,
  'equal-power': (t) => Math.sin((t * Math.PI) / 2),
  exponential: (t) => t * t,
  logarithmic: (t) => Math.sqrt(t),
  's-curve': (t) => t * t * (3 - 2 * t),
};

describe('fade laws', () => {
  it('has exactly the five shapes', () => {
    expect([...FADE_SHAPES].sort()).toEqual(Object.keys(FORMULAS).sort());
  });

  it.each(Object.entries(FORMULAS))('%s: fade-in g(t), fade-out g(1 − t), from 0 to 1', (shape, g) => {
    for (let i = 0; i <= 20; i++) {
      const t = i / 20;
      expect(fadeInGain(shape, t)).toBeCloseTo(g(t), 12);
      expect(fadeOutGain(shape, t)).toBeCloseTo(g(1 - t), 12);
    }
    expect(fadeInGain(shape, 0)).toBe(0);
    expect(fadeInGain(shape, 1)).toBeCloseTo(1, 12);
  });

  it('clamps the fraction and fades unknown shapes linearly', () => {
    expect(fadeInGain('exponential', -3)).toBe(0);
    expect(fadeInGain('exponential', 7)).toBe(1);
    expect(fadeInGain('exponential', NaN)).toBe(0);
    expect(fadeInGain('cubic', 0.3)).toBeCloseTo(0.3, 12);
    expect(fadeInGain('constructor', 0.3)).toBeCloseTo(0.3, 12);
  });
});
