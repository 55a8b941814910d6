import { afterEach, describe, expect, it, vi } from 'vitest';
import { measureFrequency, sine } from '../../../tests/support/tones';
import { phaseVocoderShift } from './phaseVocoder';
import { pitchShift } from './pitchShift';

const SAMPLE_RATE = 16_000;

describe('phase vocoder', () => {
  it('+3 semitones of 440 Hz measures 523.25 Hz ± 2 Hz, length kept', () => {
    const shifted = phaseVocoderShift(sine(440, 1, SAMPLE_RATE), 3);
    expect(shifted).toHaveLength(SAMPLE_RATE);
    expect(measureFrequency(shifted, SAMPLE_RATE)).toBeCloseTo(523.25, 0);
    expect(Math.abs(measureFrequency(shifted, SAMPLE_RATE) - 523.25)).toBeLessThan(2);
  });

  it('−5 semitones lowers 440 Hz to 329.6 Hz and stays within −1..1', () => {
    const shifted = phaseVocoderShift(sine(440, 1, SAMPLE_RATE, 0.99), -5);
    expect(Math.abs(measureFrequency(shifted, SAMPLE_RATE) - 329.63)).toBeLessThan(2);
    expect(shifted.every((v) => v >= -1 && v <= 1)).toBe(true);
  });
});

describe('pitchShift where Signalsmith Stretch cannot run (Node: no OfflineAudioContext, no Worker)', () => {
  afterEach(() => vi.restoreAllMocks());

  it('falls back to the phase vocoder on this thread, logging each fallback once, and still shifts', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const buffer = { sampleRate: SAMPLE_RATE, channels: [sine(440, 0.5, SAMPLE_RATE), sine(440, 0.5, SAMPLE_RATE)] };
    const first = await pitchShift(buffer, 3);
    await pitchShift(buffer, 2);
    expect(first.channels).toHaveLength(2);
    expect(Math.abs(measureFrequency(first.channels[1]!, SAMPLE_RATE) - 523.25)).toBeLessThan(2);
    expect(warn.mock.calls.map((call) => call.join(' '))).toEqual([
      'pitchShift: Signalsmith path unavailable, using phase vocoder',
      'pitchShift: falling back to main thread',
    ]);
  });

  it('returns the same buffer at 0 semitones and for an empty buffer', async () => {
    const buffer = { sampleRate: SAMPLE_RATE, channels: [sine(440, 0.1, SAMPLE_RATE)] };
    expect(await pitchShift(buffer, 0)).toBe(buffer);
    const empty = { sampleRate: SAMPLE_RATE, channels: [new Float32Array(0)] };
    expect(await pitchShift(empty, 5)).toBe(empty);
  });
});
