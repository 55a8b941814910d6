import type { EffectType } from './effectParams.ts';
import { gain, type EffectBuildContext } from './graph.ts';
import type { BuildableInsert, EffectBuilder } from './builders/define.ts';
import { convolutionReverb, gatedReverb, reverb, shimmerReverb } from './builders/reverb.ts';
import { delay, multitapDelay } from './builders/delay.ts';
import { autoFilter, dynamicEq, eq, filter, graphicEq, tiltEq } from './builders/eq.ts';
import {
  compressor,
  deEsser,
  expander,
  glueCompressor,
  limiter,
  multibandCompressor,
  noiseGate,
  optoCompressor,
  transientShaper,
} from './builders/dynamics.ts';
import {
  autoPan,
  beatRepeat,
  chorus,
  doubler,
  flanger,
  frequencyShifter,
  phaser,
  ringMod,
  tapeWobble,
  tranceGate,
  tremolo,
  vibrato,
} from './builders/modulation.ts';
import { ampSim, bitcrusher, distortion, saturation } from './builders/distortion.ts';
import { noiseRemoval, pitchShift, vocalTuning } from './builders/repair.ts';
import { midSide, monoMaker, stereoImager, utility } from './builders/utility.ts';
import { phaseMeter, spectrumAnalyzer, tuner } from './builders/meters.ts';
import { warnOnce } from '../warnOnce.ts';

export type { BuildableInsert, EffectBuilder } from './builders/define.ts';
export { createEffectBuildContext, type EffectBuildContext } from './graph.ts';

/** One builder per built-in effect type. */
export const EFFECT_BUILDERS: Readonly<Record<EffectType, EffectBuilder>> = {
  reverb,
  'convolution-reverb': convolutionReverb,
  'gated-reverb': gatedReverb,
  'shimmer-reverb': shimmerReverb,
  delay,
  'multitap-delay': multitapDelay,
  eq,
  filter,
  'auto-filter': autoFilter,
  'tilt-eq': tiltEq,
  'graphic-eq': graphicEq,
  'dynamic-eq': dynamicEq,
  compressor,
  limiter,
  'noise-gate': noiseGate,
  expander,
  'transient-shaper': transientShaper,
  'de-esser': deEsser,
  'multiband-compressor': multibandCompressor,
  'glue-compressor': glueCompressor,
  'opto-compressor': optoCompressor,
  chorus,
  flanger,
  phaser,
  tremolo,
  'auto-pan': autoPan,
  'ring-mod': ringMod,
  vibrato,
  doubler,
  'trance-gate': tranceGate,
  'tape-wobble': tapeWobble,
  'frequency-shifter': frequencyShifter,
  'beat-repeat': beatRepeat,
  distortion,
  saturation,
  bitcrusher,
  'amp-sim': ampSim,
  'noise-removal': noiseRemoval,
  'vocal-tuning': vocalTuning,
  'pitch-shift': pitchShift,
  utility,
  'mono-maker': monoMaker,
  'mid-side': midSide,
  'stereo-imager': stereoImager,
  'spectrum-analyzer': spectrumAnalyzer,
  'phase-meter': phaseMeter,
  tuner,
};

export function builderFor(type: string): EffectBuilder | undefined {
  return Object.hasOwn(EFFECT_BUILDERS, type) ? EFFECT_BUILDERS[type as EffectType] : undefined;
}

/**
 * The audio graph of one built-in effect insert. An unknown type (and "external", whose plug-in is
 * applied elsewhere) passes audio through as a unity gain; an unknown type says so once.
 */
export function buildEffectNode(
  insert: BuildableInsert,
  audio: BaseAudioContext,
  context: EffectBuildContext,
): AudioNode {
  const builder = builderFor(insert.type);
  if (builder) return builder.build(audio, insert, context);
  if (insert.type !== 'external') {
    warnOnce(`type:${insert.type}`, `Unknown effect type: ${insert.type}, using passthrough`);
  }
  return gain(audio);
}
