import { describe, expect, it } from 'vitest';
import { clamp } from './math.ts';

describe('clamp', () => {
  it('gives the lower bound for NaN and puts swapped bounds in order', () => {
    expect(clamp(NaN, 2, 5)).toBe(2);
    expect(clamp(9, 5, 2)).toBe(5);
    expect(clamp(-9, 5, 2)).toBe(2);
    expect(clamp(NaN, 5, 2)).toBe(2);
  });

  it('keeps values inside the range and stops at each bound', () => {
    expect(clamp(3, 2, 5)).toBe(3);
    expect(clamp(-Infinity, 2, 5)).toBe(2);
    expect(clamp(Infinity, 2, 5)).toBe(5);
  });
});
