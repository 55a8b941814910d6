import { dbToGain } from '../../decibels.ts';
import { EFFECT_PARAMS } from '../effectParams.ts';
import { BUTTERWORTH_Q_DB } from '../crossover.ts';
import { ampCurve, bitcrushCurve, distortionCurve, saturationCurve } from '../curves.ts';
import { biquad, chain, composite, gain, workletNode } from '../graph.ts';
import { toAudioBuffer } from '../impulseNodes.ts';
import { cabinetImpulse } from '../impulses.ts';
import { clamp } from '../../math.ts';
import { defineEffect } from './define.ts';

function shaper(audio: BaseAudioContext, curve: Float32Array, oversample: OverSampleType): WaveShaperNode {
  return new WaveShaperNode(audio, { curve: curve as Float32Array<ArrayBuffer>, oversample });
}

export const distortion = defineEffect(EFFECT_PARAMS.distortion, (audio, p) => {
  const input = gain(audio);
  const curve = distortionCurve(p.drive / 100, Math.round(p.mode));
  // The tone filter is a Butterworth low-pass: Q in decibels, not the 0.707 quality factor.
  const tone = biquad(audio, 'lowpass', clamp(1000 * 20 ** p.tone, 20, 20000), { Q: BUTTERWORTH_Q_DB });
  return composite(input, chain(input, shaper(audio, curve, '4x'), tone, gain(audio, p.output)));
});

export const saturation = defineEffect(EFFECT_PARAMS.saturation, (audio, p) => {
  const input = gain(audio);
  const output = gain(audio);
  chain(input, shaper(audio, saturationCurve(p.drive, p.mode >= 1), '4x'), gain(audio, p.mix), output);
  chain(input, gain(audio, 1 - p.mix), output);
  return composite(input, output);
});

export const bitcrusher = defineEffect(EFFECT_PARAMS.bitcrusher, (audio, p, insert) => {
  const input = gain(audio);
  const staircase = chain(input, shaper(audio, bitcrushCurve(p.bits), 'none'));
  const reducer = workletNode(audio, insert.type, 'bitcrush-processor', { normFreq: p.normFreq });
  return composite(input, reducer ? chain(staircase, reducer, gain(audio)) : staircase);
});

export const ampSim = defineEffect(EFFECT_PARAMS['amp-sim'], (audio, p) => {
  const input = shaper(audio, ampCurve(p.gain), '4x');
  const cabinet = new ConvolverNode(audio, {
    buffer: toAudioBuffer(audio, cabinetImpulse(p.presence, audio.sampleRate)),
  });
  const output = chain(
    input,
    biquad(audio, 'lowshelf', 120, { gain: p.bass }),
    biquad(audio, 'peaking', 800, { Q: 0.8, gain: p.mid }),
    biquad(audio, 'highshelf', 3200, { gain: p.treble }),
    cabinet,
    gain(audio, dbToGain(p.level)),
  );
  return composite(input, output);
});
