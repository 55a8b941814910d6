import { describe, expect, it } from 'vitest';
import { detectPitch } from '../effects/meterReadings.ts';
import { runProcessor, setSampleRate, sine, type Params } from './workletTestKit.ts';
import { AutotuneProcessor, nearestScaleNote } from './autotune-processor.ts';

const RATE = 48_000;
setSampleRate(RATE);

/** The pitch of the last 4096 samples of 0.8 s of a sine through the corrector. */
function corrected(hz: number, params: Params): number | null {
  const [output] = runProcessor(new AutotuneProcessor(), [sine(0.8 * RATE, hz, RATE)], { params });
  return detectPitch(output!.subarray(output!.length - 4096), RATE);
}

const cents = (hz: number, reference: number) => 1200 * Math.log2(hz / reference);

describe('the pitch corrector', () => {
  it.each<[string, number, Params, number]>([
    ['a 450 Hz sine, chromatic, to A 440', 450, { strength: 1, retuneMs: 10, scale: 0 }, 440],
    ['a 445 Hz sine in C major to A 440', 445, { strength: 1, retuneMs: 10, key: 0, scale: 1 }, 440],
    ['a 450 Hz sine in C major pentatonic, whose nearest note is A', 450, { strength: 1, retuneMs: 10, scale: 3 }, 440],
    ['a 430 Hz sine in A minor pentatonic to A', 430, { strength: 1, retuneMs: 10, key: 9, scale: 4 }, 440],
    ['at strength 0 only the transposition: an octave up', 450, { strength: 0, semitones: 12 }, 900],
  ])('moves %s', (_name, hz, params, expected) => {
    const pitch = corrected(hz, params);
    expect(pitch).not.toBeNull();
    expect(Math.abs(cents(pitch!, expected))).toBeLessThan(5);
  });

  it.each<[number, number, number, number]>([
    // fractional MIDI note, key, scale → the note
    [69.39, 0, 0, 69],
    [69.6, 0, 0, 70],
    [70.2, 0, 1, 71],
    // Midway between A and B of C major: the lower, found first.
    [70, 0, 1, 69],
    [66.4, 0, 1, 67],
    [66.5, 2, 1, 66],
    [61.4, 0, 3, 62],
    [58.4, 9, 4, 57],
  ])('takes the nearest scale note to %d (key %d, scale %d): %d', (m, key, scale, note) => {
    expect(nearestScaleNote(m, key, scale)).toBe(note);
  });
});
