import { dbToGain } from '../../decibels.ts';
import { EFFECT_PARAMS } from '../effectParams.ts';
import { chain, composite, compressor as compressorNode, gain, workletNode } from '../graph.ts';
import { compressorMakeupGain } from '../compressorMakeup.ts';
import { linkwitzRiley, threeBandSplit } from '../crossover.ts';
import { clamp } from '../../math.ts';
import { defineEffect } from './define.ts';

/** The look-ahead delay of a DynamicsCompressorNode in the browser engines we run on. */
export const COMPRESSOR_LOOKAHEAD_SECONDS = 0.006;

/**
 * A band compressor that passes material below its threshold at unity: the browser compressor's
 * automatic make-up gain, which would lift a quiet band, is divided out.
 */
function unityCompressor(
  audio: BaseAudioContext,
  options: Required<Pick<DynamicsCompressorOptions, 'threshold' | 'knee' | 'ratio' | 'attack' | 'release'>>,
): AudioNode {
  const node = compressorNode(audio, options);
  return composite(node, chain(node, gain(audio, 1 / compressorMakeupGain(options))));
}

/** A compressor followed by a make-up gain, as one node. */
function withMakeup(audio: BaseAudioContext, node: AudioNode, makeupDb: number): AudioNode {
  return composite(node, chain(node, gain(audio, dbToGain(makeupDb))));
}

export const compressor = defineEffect(EFFECT_PARAMS.compressor, (audio, p) => {
  const { threshold, knee, ratio, attack, release } = p;
  const node = compressorNode(audio, { threshold, knee, ratio, attack, release });
  return p.makeupGain !== 0 ? withMakeup(audio, node, p.makeupGain) : node;
});

/**
 * The ceiling is the limiter's output level, so the browser compressor's automatic make-up (which
 * follows the threshold) is divided out. The node handed out is a gain in front of the compressor:
 * a threshold or release move rebuilds the insert with a fresh compensation rather than writing the
 * compressor's threshold live under a stale one.
 */
export const limiter = defineEffect(EFFECT_PARAMS.limiter, (audio, p) => {
  const curve = { threshold: p.threshold, knee: 0, ratio: 20 };
  const input = gain(audio);
  const output = gain(audio, dbToGain(p.ceiling) / compressorMakeupGain(curve));
  chain(input, compressorNode(audio, { ...curve, attack: 0.001, release: p.release }), output);
  return composite(input, output);
});

/** input gain → processor → output gain, or input straight to output without the processor. */
function processorBetweenGains(audio: BaseAudioContext, processor: AudioNode | null): AudioNode {
  const input = gain(audio);
  const output = gain(audio);
  if (processor) chain(input, processor, output);
  else input.connect(output);
  return composite(input, output);
}

export const noiseGate = defineEffect(EFFECT_PARAMS['noise-gate'], (audio, p, insert) =>
  processorBetweenGains(audio, workletNode(audio, insert.type, 'gate-processor', p)),
);

export const expander = defineEffect(EFFECT_PARAMS.expander, (audio, p, insert) => {
  const node = workletNode(audio, insert.type, 'expander-processor', p);
  if (node) return node;
  return compressorNode(audio, {
    threshold: p.threshold,
    ratio: clamp(2 * p.ratio, 1, 20),
    attack: p.attack,
    release: clamp(p.release, 0, 1),
    knee: 6,
  });
});

export const transientShaper = defineEffect(EFFECT_PARAMS['transient-shaper'], (audio, p, insert) => {
  const node = workletNode(audio, insert.type, 'transient-processor', p);
  if (node) return node;
  const softer = p.sustain < 0;
  return compressorNode(audio, {
    threshold: softer ? -24 : -12,
    ratio: softer ? 4 : 1.5,
    attack: 0.003,
    release: 0.15,
    knee: 6,
  });
});

export const deEsser = defineEffect(EFFECT_PARAMS['de-esser'], (audio, p) => {
  const input = gain(audio);
  const output = gain(audio);
  const low = linkwitzRiley(audio, 'lowpass', p.frequency);
  const high = linkwitzRiley(audio, 'highpass', p.frequency);
  input.connect(low.input);
  // The compressor looks 6 ms ahead in both Chromium and WebKit; the untouched band waits as long,
  // or the two halves would comb-filter each other around the crossover.
  chain(low.output, new DelayNode(audio, { maxDelayTime: 1, delayTime: COMPRESSOR_LOOKAHEAD_SECONDS }), output);
  input.connect(high.input);
  const sibilance = unityCompressor(audio, {
    threshold: p.threshold,
    ratio: p.amount,
    attack: 0.001,
    release: 0.05,
    knee: 2,
  });
  chain(high.output, sibilance, output);
  return composite(input, output);
});

export const multibandCompressor = defineEffect(EFFECT_PARAMS['multiband-compressor'], (audio, p) => {
  const a = p.lowCrossover;
  const b = clamp(p.highCrossover, 1.5 * a, 16000);
  const input = gain(audio);
  const output = gain(audio, dbToGain(p.makeupGain));
  const bands = threeBandSplit(audio, input, a, b);
  chain(
    bands.low,
    unityCompressor(audio, { threshold: p.lowThreshold, ratio: p.lowRatio, attack: 0.01, release: 0.2, knee: 6 }),
    output,
  );
  chain(
    bands.mid,
    unityCompressor(audio, { threshold: p.midThreshold, ratio: p.midRatio, attack: 0.005, release: 0.12, knee: 6 }),
    output,
  );
  chain(
    bands.high,
    unityCompressor(audio, { threshold: p.highThreshold, ratio: p.highRatio, attack: 0.002, release: 0.08, knee: 6 }),
    output,
  );
  return composite(input, output);
});

export const glueCompressor = defineEffect(EFFECT_PARAMS['glue-compressor'], (audio, p) => {
  const { threshold, ratio, attack, release, knee } = p;
  return withMakeup(audio, compressorNode(audio, { threshold, ratio, attack, release, knee }), p.makeupGain);
});

export const optoCompressor = defineEffect(EFFECT_PARAMS['opto-compressor'], (audio, p) => {
  const first = compressorNode(audio, {
    threshold: p.threshold,
    ratio: clamp(0.6 * p.amount, 1, 20),
    attack: 0.01,
    release: 0.08,
    knee: 10,
  });
  const second = compressorNode(audio, {
    threshold: clamp(p.threshold + 4, -60, 0),
    ratio: clamp(0.5 * p.amount, 1, 20),
    attack: 0.05,
    release: 0.6,
    knee: 14,
  });
  return composite(first, chain(first, second, gain(audio, dbToGain(p.makeupGain))));
});
