import { afterEach, describe, expect, it, vi } from 'vitest';
import { prepareClip, WarpCache } from '../../../audio/clips/prepare';
import { pitchShift, vocoderShift } from '../../../audio/clips/stretch/pitchShift';
import type { ClipSound } from '../../../audio/clips/types';
import { cents, measureFrequency, rms, sine } from '../../support/tones';

const SAMPLE_RATE = 44_100;

afterEach(() => vi.restoreAllMocks());

describe('pitch shift in Chromium', () => {
  it('Signalsmith Stretch: +3 semitones of a 440 Hz sine measures 523.25 Hz ± 2 Hz, length kept, nothing logged', async () => {
    const warn = vi.spyOn(console, 'warn');
    const tone = sine(440, 1.5, SAMPLE_RATE);
    const shifted = await pitchShift({ sampleRate: SAMPLE_RATE, channels: [tone, tone.slice()] }, 3);
    expect(warn).not.toHaveBeenCalled();
    expect(shifted.channels).toHaveLength(2);
    expect(shifted.channels[0]).toHaveLength(tone.length);
    for (const channel of shifted.channels)
      expect(Math.abs(measureFrequency(channel, SAMPLE_RATE) - 523.25)).toBeLessThan(2);
    expect(rms(shifted.channels[0] as Float32Array, 0.3 * SAMPLE_RATE, 1.2 * SAMPLE_RATE)).toBeGreaterThan(0.2);
  });

  it('the phase-vocoder fallback on its worker shifts the same way and transfers the channels', async () => {
    const tone = sine(440, 1, SAMPLE_RATE);
    const shifted = await vocoderShift({ sampleRate: SAMPLE_RATE, channels: [tone] }, 3);
    expect(tone.length).toBe(SAMPLE_RATE); // the caller's array is copied before the transfer, not taken
    expect(Math.abs(measureFrequency(shifted.channels[0] as Float32Array, SAMPLE_RATE) - 523.25)).toBeLessThan(2);
  });
});

describe('tempo warp in Chromium', () => {
  it('"complex" 100 → 120 bpm turns 12 s into 10 s at the same pitch (±5 cents)', async () => {
    const sampleRate = 22_050;
    const source = { sampleRate, channels: [sine(440, 12, sampleRate)] };
    const clip: ClipSound = {
      id: 'loop',
      audioUrl: 'loop.wav',
      startTime: 0,
      duration: 12,
      volume: 1,
      fadeIn: 0,
      fadeOut: 0,
      muted: false,
      warpMode: 'complex',
      originalBpm: 100,
    };
    const prepared = await prepareClip(source, clip, 120, new WarpCache());
    expect(prepared.warning).toBeUndefined();
    const warped = prepared.buffer.channels[0] as Float32Array;
    expect(warped.length / sampleRate).toBeCloseTo(10, 3);
    expect(Math.abs(cents(measureFrequency(warped, sampleRate), 440))).toBeLessThan(5);
    expect(prepared.playbackRate).toBe(1);
  });
});
