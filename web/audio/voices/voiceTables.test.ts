import { describe, expect, it } from 'vitest';
import { drumSound } from './drumKit.ts';
import { envelopePlan } from './envelope.ts';
import { voicePreset, VOICE_PRESETS } from './presets.ts';

describe('envelopes as planned', () => {
  it('rings a 0.1 s piano note for its 0.55 s at least, then its release', () => {
    const plan = envelopePlan(VOICE_PRESETS.piano, 1, 0.1, 1);
    expect(plan.end).toBeCloseTo(1 + 0.55 + 0.22, 9);
    expect(plan.endsAt).toBeCloseTo(plan.end + 0.03, 9);
  });

  it('holds a 4 s pad at its sustain and releases it over 2.2 s', () => {
    const plan = envelopePlan(VOICE_PRESETS.pad, 0, 4, 1);
    const peak = 0.17;
    expect(plan.steps).toEqual([
      { kind: 'set', value: 0.0001, time: 0 },
      { kind: 'linear', value: peak, time: 0.75 },
      { kind: 'exponential', value: peak * 0.8, time: 0.75 + 1.4 },
      { kind: 'set', value: peak * 0.8, time: 4 },
      { kind: 'exponential', value: 0.0001, time: 6.2 },
    ]);
  });

  it('gives a short note at most half its length to attack', () => {
    expect(envelopePlan(VOICE_PRESETS.pad, 0, 0.2, 1).steps[1]).toEqual({ kind: 'linear', value: 0.17, time: 0.1 });
  });

  it('plays keys for a voice it does not know', () => {
    expect(voicePreset('theremin')).toBe(VOICE_PRESETS.keys);
  });
});

describe('the drum kit', () => {
  it.each<[number, unknown]>([
    [
      36,
      [
        { kind: 'tone', type: 'sine', from: 150, to: 45, seconds: 0.32, level: 1 },
        { kind: 'noise', seconds: 0.02, filter: 'lowpass', frequency: 300, level: 0.35 },
      ],
    ],
    [
      38,
      [
        { kind: 'tone', type: 'triangle', from: 190, to: 120, seconds: 0.14, level: 0.45 },
        { kind: 'noise', seconds: 0.19, filter: 'bandpass', frequency: 1900, level: 0.85, q: 0.8 },
      ],
    ],
    [42, [{ kind: 'noise', seconds: 0.05, filter: 'highpass', frequency: 8200, level: 0.5 }]],
    [46, [{ kind: 'noise', seconds: 0.34, filter: 'highpass', frequency: 7600, level: 0.45 }]],
    [57, [{ kind: 'noise', seconds: 1.3, filter: 'highpass', frequency: 5200, level: 0.5 }]],
    [45, [{ kind: 'tone', type: 'sine', from: 178, to: 0.55 * 178, seconds: 0.34, level: 0.85 }]],
    [60, [{ kind: 'noise', seconds: 0.1, filter: 'bandpass', frequency: 2340, level: 0.45, q: 1.2 }]],
  ])('note %d', (note, sound) => {
    expect(drumSound(note)).toEqual(sound);
  });
});
