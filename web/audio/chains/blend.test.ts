import { describe, expect, it } from 'vitest';
import { insertBlend } from './blend.ts';

describe('insertBlend', () => {
  it.each([
    [{}, { kind: 'serial' }],
    [{ wetGain: 1 }, { kind: 'parallel', wet: 1, dry: 0 }],
    [{ dryGain: 1 }, { kind: 'parallel', wet: 1, dry: 1 }],
    [
      { wetGain: 0.25, dryGain: 0.5 },
      { kind: 'parallel', wet: 0.25, dry: 0.5 },
    ],
    [
      { wetGain: 3, dryGain: -2 },
      { kind: 'parallel', wet: 1, dry: 0 },
    ],
    [
      { wetGain: Number.NaN, dryGain: Number.POSITIVE_INFINITY },
      { kind: 'parallel', wet: 1, dry: 1 },
    ],
  ])('%j blends as %j', (insert, blend) => {
    expect(insertBlend(insert)).toEqual(blend);
  });
});
