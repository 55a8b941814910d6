import { dbToGain } from '../../decibels.ts';
import { EFFECT_PARAMS } from '../effectParams.ts';
import { linkwitzRiley, threeBandSplit } from '../crossover.ts';
import { chain, composite, gain, hasChannelRouting, splitStereo } from '../graph.ts';
import { clamp } from '../../math.ts';
import { defineEffect } from './define.ts';

/** Feeds `source` into both inputs of a 2-input merger: each input down-mixes to mono, (L + R) / 2. */
function monoSum(audio: BaseAudioContext, source: AudioNode): ChannelMergerNode {
  const merger = new ChannelMergerNode(audio, { numberOfInputs: 2 });
  source.connect(merger, 0, 0);
  source.connect(merger, 0, 1);
  return merger;
}

export const utility = defineEffect(EFFECT_PARAMS.utility, (audio, p) => {
  const level = dbToGain(p.gain) * (p.phaseInvert >= 1 ? -1 : 1);
  const node = gain(audio, level);
  if (p.mono >= 1 && hasChannelRouting(audio)) return composite(node, chain(monoSum(audio, node), gain(audio)));
  return node;
});

export const monoMaker = defineEffect(EFFECT_PARAMS['mono-maker'], (audio, p) => {
  if (!hasChannelRouting(audio)) return gain(audio);
  // A Linkwitz–Riley split, so the mono lows and the stereo highs recombine flat.
  const input = gain(audio);
  const output = gain(audio);
  const low = linkwitzRiley(audio, 'lowpass', p.frequency);
  const high = linkwitzRiley(audio, 'highpass', p.frequency);
  input.connect(low.input);
  monoSum(audio, low.output).connect(output);
  chain(input, high.input);
  high.output.connect(output);
  return composite(input, output);
});

/** source → mid/side with gains on each → left = mid + side, right = mid − side → `output`. */
function midSideMatrix(
  audio: BaseAudioContext,
  source: AudioNode,
  midGain: number,
  sideGain: number,
  output: AudioNode,
): void {
  const splitter = splitStereo(audio, source);
  const left = gain(audio, 0.5);
  const right = gain(audio, 0.5);
  const rightNegated = gain(audio, -0.5);
  splitter.connect(left, 0);
  splitter.connect(right, 1);
  splitter.connect(rightNegated, 1);
  const mid = gain(audio, midGain);
  const side = gain(audio, sideGain);
  left.connect(mid);
  right.connect(mid);
  left.connect(side);
  rightNegated.connect(side);
  const merger = new ChannelMergerNode(audio, { numberOfInputs: 2 });
  mid.connect(merger, 0, 0);
  mid.connect(merger, 0, 1);
  side.connect(merger, 0, 0);
  chain(side, gain(audio, -1)).connect(merger, 0, 1);
  merger.connect(output);
}

export const midSide = defineEffect(EFFECT_PARAMS['mid-side'], (audio, p) => {
  if (!hasChannelRouting(audio)) return gain(audio);
  const input = gain(audio);
  const output = gain(audio);
  midSideMatrix(audio, input, p.midGain, p.sideGain, output);
  return composite(input, output);
});

export const stereoImager = defineEffect(EFFECT_PARAMS['stereo-imager'], (audio, p) => {
  if (!hasChannelRouting(audio)) return gain(audio);
  const a = p.lowCrossover;
  const b = clamp(p.highCrossover, 1.5 * a, 16000);
  const input = gain(audio);
  const output = gain(audio);
  // Linkwitz–Riley bands: at equal widths the three matrices sum back to the input's spectrum.
  const bands = threeBandSplit(audio, input, a, b);
  midSideMatrix(audio, bands.low, 1, p.lowWidth, output);
  midSideMatrix(audio, bands.mid, 1, p.midWidth, output);
  midSideMatrix(audio, bands.high, 1, p.highWidth, output);
  return composite(input, output);
});
