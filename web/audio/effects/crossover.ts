// Band splitting. Web Audio's low- and high-pass Q is a resonance in decibels, not the filter's
// quality factor: the Butterworth response (quality factor 1/√2) is Q = 20·log10(1/√2) ≈ −3.01 dB.
// Writing 0.7071 there gives a slightly resonant filter (+0.7 dB) instead.
import { biquad, chain } from './graph.ts';

export const BUTTERWORTH_Q_DB = 20 * Math.log10(Math.SQRT1_2);

/** A single Butterworth low- or high-pass. */
export function butterworth(
  audio: BaseAudioContext,
  type: 'lowpass' | 'highpass',
  frequency: number,
): BiquadFilterNode {
  return biquad(audio, type, frequency, { Q: BUTTERWORTH_Q_DB });
}

/**
 * A 4th-order Linkwitz–Riley low- or high-pass: two Butterworth sections in series. Its low and high
 * halves at one frequency sum to an all-pass, so a split band recombines flat; a single low-pass and
 * high-pass at one frequency are 180° apart there and cancel into a deep notch.
 */
export function linkwitzRiley(
  audio: BaseAudioContext,
  type: 'lowpass' | 'highpass',
  frequency: number,
): { input: AudioNode; output: AudioNode } {
  const first = butterworth(audio, type, frequency);
  return { input: first, output: chain(first, butterworth(audio, type, frequency)) };
}

/**
 * The all-pass matching a Linkwitz–Riley split at `frequency`: its response equals low + high, so a
 * band that does not pass through that split keeps the same phase as those that do.
 */
export function linkwitzRileyAllPass(audio: BaseAudioContext, frequency: number): BiquadFilterNode {
  return biquad(audio, 'allpass', frequency, { Q: Math.SQRT1_2 });
}

/**
 * Three bands from two Linkwitz–Riley splits at a < b that sum flat:
 * low = LP(a) → AP(b), mid = HP(a) → LP(b), high = HP(a) → HP(b).
 * Each band's entry node is connected from `source`.
 */
export function threeBandSplit(
  audio: BaseAudioContext,
  source: AudioNode,
  low: number,
  high: number,
): { low: AudioNode; mid: AudioNode; high: AudioNode } {
  const lowPass = linkwitzRiley(audio, 'lowpass', low);
  const highPass = linkwitzRiley(audio, 'highpass', low);
  source.connect(lowPass.input);
  source.connect(highPass.input);
  const lowBand = chain(lowPass.output, linkwitzRileyAllPass(audio, high));
  const midSplit = linkwitzRiley(audio, 'lowpass', high);
  const highSplit = linkwitzRiley(audio, 'highpass', high);
  highPass.output.connect(midSplit.input);
  highPass.output.connect(highSplit.input);
  return { low: lowBand, mid: midSplit.output, high: highSplit.output };
}
