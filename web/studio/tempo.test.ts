import { describe, expect, it } from 'vitest';
import { sanitizeTempo } from './tempo';

describe('sanitizeTempo', () => {
  it.each([
    [NaN, 120],
    [Infinity, 120],
    [-Infinity, 120],
    [0, 120],
    [-90, 120],
    ['140', 120],
    [undefined, 120],
    [5, 20],
    [20, 20],
    [97.5, 97.5],
    [400, 400],
    [999, 400],
  ])('%s becomes %s', (input, expected) => {
    expect(sanitizeTempo(input)).toBe(expected);
  });
});
