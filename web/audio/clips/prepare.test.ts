import { describe, expect, it } from 'vitest';
import { prepareClip, warpCacheKey, WarpCache, type Shifter } from './prepare';
import type { PcmBuffer } from './pcm';
import type { ClipSound } from './types';

const SAMPLE_RATE = 10;
/** Each sample holds its own source time, so a prepared buffer shows which source it plays. */
const source = (): PcmBuffer => ({
  sampleRate: SAMPLE_RATE,
  channels: [Float32Array.from({ length: 120 }, (_, i) => i / SAMPLE_RATE)],
});

const clip = (fields: Partial<ClipSound> = {}): ClipSound => ({
  id: 'c',
  startTime: 0,
  duration: 12,
  volume: 1,
  fadeIn: 0,
  fadeOut: 0,
  muted: false,
  audioUrl: 'loop.wav',
  ...fields,
});

/** A shifter that keeps the audio and records what it was asked. */
function recordingShifter(): Shifter & { calls: number[] } {
  const calls: number[] = [];
  const shift = (buffer: PcmBuffer, semitones: number) => {
    calls.push(semitones);
    return Promise.resolve(buffer);
  };
  return Object.assign(shift, { calls });
}

describe('prepareClip', () => {
  it('is a no-op for a plain clip', async () => {
    const shift = recordingShifter();
    const buffer = source();
    const prepared = await prepareClip(buffer, clip(), 120, new WarpCache(), shift);
    expect(prepared).toMatchObject({ buffer, offsetApplied: false, playbackRate: 1 });
    expect(shift.calls).toEqual([]);
  });

  it('"complex" 100 → 120 bpm: one shift that also undoes the speed-up, 12 s → 10 s, source times scaled', async () => {
    const shift = recordingShifter();
    const prepared = await prepareClip(
      source(),
      clip({ warpMode: 'complex', originalBpm: 100, pitchShift: 2, offset: 1.2, originalDuration: 12 }),
      120,
      new WarpCache(),
      shift,
    );
    expect(shift.calls).toHaveLength(1);
    expect(shift.calls[0]).toBeCloseTo(2 - 12 * Math.log2(1.2), 12);
    expect(prepared.buffer.channels[0]).toHaveLength(100);
    expect(prepared.clip.offset).toBeCloseTo(1, 12);
    expect(prepared.clip.originalDuration).toBeCloseTo(10, 12);
    expect(prepared.playbackRate).toBe(1);
  });

  it('"repitch" leaves the buffer and plays at 1.2', async () => {
    const shift = recordingShifter();
    const prepared = await prepareClip(
      source(),
      clip({ warpMode: 'repitch', originalBpm: 100 }),
      120,
      new WarpCache(),
      shift,
    );
    expect(shift.calls).toEqual([]);
    expect(prepared.playbackRate).toBeCloseTo(1.2, 12);
  });

  it('fault: warp comes before reverse, so a reversed warped clip reverses its span of the warped audio', async () => {
    const prepared = await prepareClip(
      source(),
      clip({ warpMode: 'tones', originalBpm: 100, reversed: true, offset: 6, duration: 2 }),
      120,
      new WarpCache(),
      recordingShifter(),
    );
    // The warped buffer lasts 10 s; offset 6 s of the source is 5 s into it: 2 s from there, backwards.
    const played = prepared.buffer.channels[0]!;
    expect(prepared.offsetApplied).toBe(true);
    expect(played).toHaveLength(20);
    expect(played[0]).toBeCloseTo(6.9 * 1.2, 5);
    expect(played[19]).toBeCloseTo(5 * 1.2, 5);
  });

  it('caches by everything that changes the buffer, and retries after a failure', async () => {
    const cache = new WarpCache();
    const shift = recordingShifter();
    const warped = clip({ warpMode: 'complex', originalBpm: 100 });
    await prepareClip(source(), warped, 120, cache, shift);
    await prepareClip(source(), warped, 120, cache, shift);
    await prepareClip(source(), { ...warped, pitchShift: 1 }, 120, cache, shift);
    await prepareClip(source(), { ...warped, warpMode: 'complex-pro' }, 120, cache, shift);
    await prepareClip(source(), warped, 130, cache, shift);
    await prepareClip(source(), { ...warped, audioUrl: 'other.wav' }, 120, cache, shift);
    expect(shift.calls).toHaveLength(5);

    let attempts = 0;
    const failing: Shifter = () =>
      ++attempts === 1 ? Promise.reject(new Error('no wasm')) : Promise.resolve(source());
    const failed = await prepareClip(source(), { ...warped, pitchShift: 5 }, 120, cache, failing);
    expect(failed.warning).toBe('Clip plays unshifted and unwarped: no wasm');
    expect(failed.buffer.channels[0]).toHaveLength(120);
    await prepareClip(source(), { ...warped, pitchShift: 5 }, 120, cache, failing);
    expect(attempts).toBe(2);
  });

  it('keys the cache by source, semitones, mode and ratio with four decimals', () => {
    expect(warpCacheKey('a.wav', 3, 'complex', 1.2)).toBe('a.wav|3.0000|complex|1.2000');
  });
});
