import { describe, expect, it } from 'vitest';
import { clampToRange, meterFraction, valueForDrag, valueForKey } from './parameter';

const gain = { min: -24, max: 24, step: 0.5 };
const pan = { min: -1, max: 1, step: 0.01 };

describe('clampToRange', () => {
  it.each([
    [3.26, gain, 3.5],
    [99, gain, 24],
    [-99, gain, -24],
    [0.1 + 0.2, pan, 0.3],
    [0.995, { min: 0, max: 1, step: 0.3 }, 0.9],
  ])('%s in %o → %s', (value, range, expected) => expect(clampToRange(value, range)).toBe(expected));
});

describe('valueForKey', () => {
  it.each([
    ['ArrowUp', 0, 0.5],
    ['ArrowRight', 0, 0.5],
    ['ArrowDown', 0, -0.5],
    ['PageUp', 0, 5],
    ['PageDown', 22, 17],
    ['Home', 5, -24],
    ['End', 5, 24],
    ['ArrowUp', 24, 24],
    ['a', 5, null],
  ])('%s from %s → %s', (key, value, expected) => expect(valueForKey(key, value, gain)).toBe(expected));
});

describe('valueForDrag', () => {
  it('sweeps the whole range over the travel, upwards raising the value', () => {
    expect(valueForDrag(0, -50, 200, gain)).toBe(12);
    expect(valueForDrag(0, 400, 200, gain)).toBe(-24);
    expect(valueForDrag(0, 0, 200, gain)).toBe(0);
  });
});

describe('meterFraction', () => {
  it.each([
    [-Infinity, 0],
    [Number.NaN, 0],
    [-60, 0],
    [-27, 0.5],
    [6, 1],
    [12, 1],
  ])('%s dB → %s', (db, expected) => expect(meterFraction(db)).toBeCloseTo(expected, 9));
});
