import { describe, expect, it } from 'vitest';
import { presenceColor, presenceName } from './presence';

describe('presence colours', () => {
  // h = 5381, then h = ((h << 5) + h) XOR code per character, 32-bit signed; |h| mod 8 picks the colour.
  it.each([
    ['', 5381, '#3b82f6'], // no characters: 5381 mod 8 = 5
    ['a', 177604, '#06b6d4'], // 5381·33 = 177573, XOR 97 = 177604, mod 8 = 4
    ['ab', 5860902, '#8b5cf6'], // 177604·33 = 5860932, XOR 98 = 5860902, mod 8 = 6
    ['user-1', 1765120808, '#ef4444'],
    // Wraps past 2^31: h is negative, its absolute value picks the colour.
    ['0b0e8c2a-4c1f-4f5e-9a7d-3c2b1a0f9e8d', -563229371, '#22c55e'],
  ])('%j hashes to %i and gets %s', (userId, _hash, color) => {
    expect(presenceColor(userId)).toBe(color);
  });

  it('gives the same user the same colour every time', () => {
    expect(presenceColor('same-user')).toBe(presenceColor('same-user'));
  });
});

describe('presence names', () => {
  it.each([
    ['maria.lopez@example.test', 'maria.lopez'],
    ['@example.test', 'Anonymous'],
    ['', 'Anonymous'],
    [null, 'Anonymous'],
  ])('%s is shown as %s', (email, name) => {
    expect(presenceName(email)).toBe(name);
  });
});
