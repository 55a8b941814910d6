import { describe, expect, it } from 'vitest';
import { fadeInGain } from './fadeLaws';
import { applyFadesInPlace, crossfadeBuffers, destructiveFadeIn, destructiveFadeOut, fadeTable } from './destructive';
import type { PcmBuffer } from './pcm';

const constant = (value: number, frames: number, channels = 1, sampleRate = 100): PcmBuffer => ({
  sampleRate,
  channels: Array.from({ length: channels }, () => new Float32Array(frames).fill(value)),
});

describe('destructive curves', () => {
  const a = (r: number) => 2 + 6 * r;
  it.each([
    ['linear', 0.3, 0.7, 0.3],
    ['exponential', 0.3, 0.5, Math.expm1(a(0.5) * 0.3) / Math.expm1(a(0.5))],
    ['exponential', 0.3, 1, Math.expm1(8 * 0.3) / Math.expm1(8)],
    ['logarithmic', 0.3, 0, Math.log(1 + Math.expm1(2) * 0.3) / 2],
    ['s-curve', 0.3, 0.25, 0.3 * 0.75 + 0.25 * (0.5 - 0.5 * Math.cos(Math.PI * 0.3))],
  ] as const)('%s at t=%s, tension %s', (curve, t, tension, expected) => {
    expect(destructiveFadeIn({ curve, tension }, t)).toBeCloseTo(expected, 12);
    expect(destructiveFadeOut({ curve, tension }, t)).toBeCloseTo(1 - expected, 12);
  });

  it('"equal-power" is the playback curve here too, and its fade-out is power-complementary', () => {
    for (const t of [0, 0.2, 0.5, 0.9, 1]) {
      const fadeIn = destructiveFadeIn({ curve: 'equal-power', tension: 0.9 }, t);
      const fadeOut = destructiveFadeOut({ curve: 'equal-power' }, t);
      expect(fadeIn).toBeCloseTo(fadeInGain('equal-power', t), 12);
      expect(fadeIn ** 2 + fadeOut ** 2).toBeCloseTo(1, 12);
    }
  });

  it('defaults the tension to 0.5 and clamps it and t', () => {
    expect(destructiveFadeIn({ curve: 'exponential' }, 0.4)).toBe(
      destructiveFadeIn({ curve: 'exponential', tension: 0.5 }, 0.4),
    );
    expect(destructiveFadeIn({ curve: 'exponential', tension: 7 }, 0.4)).toBe(
      destructiveFadeIn({ curve: 'exponential', tension: 1 }, 0.4),
    );
    expect(destructiveFadeIn({ curve: 'logarithmic' }, 2)).toBeCloseTo(1, 12);
  });

  it('a fade table puts sample u at u/(n − 1)', () => {
    expect([...fadeTable({ curve: 'linear' }, 5, 'in')]).toEqual([0, 0.25, 0.5, 0.75, 1]);
    expect([...fadeTable({ curve: 'linear' }, 1, 'out')]).toEqual([1]);
    expect(fadeTable({ curve: 'linear' }, 0, 'in')).toHaveLength(0);
  });
});

describe('applyFadesInPlace', () => {
  it('shapes the first and last samples of every channel and leaves the middle', () => {
    const buffer = constant(1, 20, 2);
    applyFadesInPlace(buffer, 0.05, 0.03, { out: { curve: 'equal-power' } });
    for (const channel of buffer.channels) {
      expect([...channel.slice(0, 5)]).toEqual([0, 0.25, 0.5, 0.75, 1]);
      expect(channel.slice(5, 17).every((v) => v === 1)).toBe(true);
      expect(channel[17]).toBeCloseTo(1, 6);
      expect(channel[18]).toBeCloseTo(Math.SQRT1_2, 6);
      expect(channel[19]).toBeCloseTo(0, 6);
    }
  });

  it('limits fade lengths to the buffer', () => {
    const buffer = constant(1, 3);
    applyFadesInPlace(buffer, 10, 0);
    expect([...buffer.channels[0]!]).toEqual([0, 0.5, 1]);
  });
});

describe('crossfadeBuffers', () => {
  it('overlaps A and B with an equal-power pair by default', () => {
    const result = crossfadeBuffers(constant(1, 10, 2), constant(2, 10, 1), 0.05);
    if ('error' in result) throw new Error(result.error);
    const { channels } = result.buffer;
    expect(channels).toHaveLength(1);
    const mixed = channels[0]!;
    expect(mixed).toHaveLength(15);
    expect(mixed[4]).toBe(1);
    for (let u = 0; u < 5; u++) {
      const t = u / 4;
      expect(mixed[5 + u]).toBeCloseTo(Math.cos((t * Math.PI) / 2) + 2 * Math.sin((t * Math.PI) / 2), 6);
    }
    expect(mixed[14]).toBe(2);
  });

  it('refuses buffers of different sample rates', () => {
    expect(crossfadeBuffers(constant(1, 4, 1, 100), constant(1, 4, 1, 200), 0.01)).toEqual({
      error: 'applyCrossfadeBuffers: sample rates must match',
    });
  });

  it('limits the overlap to the shorter buffer and never returns an empty one', () => {
    const result = crossfadeBuffers(constant(1, 3), constant(1, 10), 5, {
      out: { curve: 'linear' },
      in: { curve: 'linear' },
    });
    expect('buffer' in result && result.buffer.channels[0]).toHaveLength(10);
    const empty = crossfadeBuffers(constant(1, 0), constant(1, 0), 1);
    expect('buffer' in empty && empty.buffer.channels[0]).toHaveLength(1);
  });
});
