import { EFFECT_PARAMS } from '../effectParams.ts';
import { butterworth } from '../crossover.ts';
import { biquad, chain, composite, compressor, gain, workletNode } from '../graph.ts';
import { defineEffect } from './define.ts';

export const noiseRemoval = defineEffect(EFFECT_PARAMS['noise-removal'], (audio, p, insert) => {
  const processor = workletNode(audio, insert.type, 'spectral-gate-processor', {
    reduction: Math.min(1, Math.abs(p.noiseReduction) / 24),
    declick: p.deClick >= 0.5 ? 0.6 : 0,
  });
  if (!processor) {
    const gate = compressor(audio, { threshold: p.noiseGate, knee: 3, ratio: 20, attack: 0.001, release: 0.1 });
    if (p.deClick < 0.5) return gate;
    return composite(
      gate,
      chain(gate, compressor(audio, { threshold: -24, knee: 0, ratio: 12, attack: 0.0005, release: 0.05 })),
    );
  }
  const input = gain(audio);
  // Rumble filter: a Butterworth high-pass (its Q is in decibels).
  let tail = chain(input, butterworth(audio, 'highpass', p.highPassFilter));
  if (p.deHum >= 0.5) tail = chain(tail, biquad(audio, 'notch', p.humFrequency, { Q: 10 }));
  return composite(input, chain(tail, processor, gain(audio)));
});

/** Semitones, strength, key, scale and retune time for the autotune processor. */
export function vocalTuningParams(p: {
  semitones: number;
  pitchCorrection: number;
  key: number;
  scale: number;
  retune: number;
}) {
  return {
    semitones: p.semitones,
    strength: p.pitchCorrection,
    key: Math.round(p.key),
    scale: Math.round(p.scale),
    retuneMs: 5 + (1 - p.retune) * 395,
  };
}

export const vocalTuning = defineEffect(EFFECT_PARAMS['vocal-tuning'], (audio, p, insert) => {
  const tuning = vocalTuningParams(p);
  const processor = workletNode(audio, insert.type, 'autotune-processor', tuning);
  if (processor) return processor;
  // Without pitch correction: a little air and gentle levelling, as a vocal chain would.
  const shelf = biquad(audio, 'highshelf', 8000, { gain: 2 + 3 * tuning.strength });
  return composite(
    shelf,
    chain(shelf, compressor(audio, { threshold: -18, ratio: 3, attack: 0.01, release: 0.15, knee: 10 })),
  );
});

export const pitchShift = defineEffect(
  EFFECT_PARAMS['pitch-shift'],
  (audio, p, insert) => workletNode(audio, insert.type, 'pitch-shift-processor', p) ?? gain(audio),
);
