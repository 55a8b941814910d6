import { describe, expect, it } from 'vitest';
import { effectiveFades } from './crossfades';
import type { ClipSound } from './types';

const clip = (id: string, startTime: number, duration: number, fields: Partial<ClipSound> = {}): ClipSound => ({
  id,
  startTime,
  duration,
  volume: 1,
  fadeIn: 0,
  fadeOut: 0,
  muted: false,
  ...fields,
});

describe('effectiveFades', () => {
  it('two clips overlapping by 0.5 s get equal-power fades of at least 0.5 s, even with shorter stored fades', () => {
    const fades = effectiveFades([
      clip('b', 3.5, 4, { fadeIn: 0.1, fadeInShape: 's-curve' }),
      clip('a', 0, 4, { fadeOut: 0.2 }),
    ]);
    expect(fades.get('a')).toMatchObject({ fadeOut: 0.5, fadeOutShape: 'equal-power', fadeIn: 0 });
    expect(fades.get('b')).toMatchObject({ fadeIn: 0.5, fadeInShape: 'equal-power', fadeOut: 0 });
  });

  it('keeps a stored fade longer than the overlap', () => {
    const fades = effectiveFades([clip('a', 0, 4, { fadeOut: 1.5 }), clip('b', 3.5, 4)]);
    expect(fades.get('a')?.fadeOut).toBe(1.5);
  });

  it('a 2 s clip with 1.5 s fades plays 1 s each', () => {
    expect(effectiveFades([clip('a', 0, 2, { fadeIn: 1.5, fadeOut: 1.5 })]).get('a')).toMatchObject({
      fadeIn: 1,
      fadeOut: 1,
      fadeInShape: 'linear',
      fadeOutShape: 'linear',
    });
  });

  it('a clip inside another fades in over its whole length, and the outer one fades out to its end', () => {
    const fades = effectiveFades([clip('outer', 0, 10), clip('inner', 2, 3)]);
    expect(fades.get('inner')?.fadeIn).toBe(3);
    expect(fades.get('outer')?.fadeOut).toBe(3);
  });

  it('leaves out muted and empty clips, and reads bad stored lengths as 0', () => {
    const fades = effectiveFades([
      clip('a', 0, 4, { fadeIn: NaN, fadeOut: -2 }),
      clip('muted', 3, 4, { muted: true }),
      clip('empty', 3, 0),
      clip('nowhere', NaN, 4),
    ]);
    expect([...fades.keys()]).toEqual(['a']);
    expect(fades.get('a')).toMatchObject({ fadeIn: 0, fadeOut: 0 });
  });

  it('clips that only touch do not crossfade', () => {
    const fades = effectiveFades([clip('a', 0, 4), clip('b', 4, 4)]);
    expect(fades.get('a')?.fadeOut).toBe(0);
    expect(fades.get('b')?.fadeIn).toBe(0);
  });
});
