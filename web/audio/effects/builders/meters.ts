import { registerAnalysers, unregisterAnalysers } from '../analysisRegistry.ts';
import { EFFECT_PARAMS } from '../effectParams.ts';
import { composite, gain, hasChannelRouting, splitStereo } from '../graph.ts';
import { clamp } from '../../math.ts';
import { defineEffect } from './define.ts';

/** Registers the analysers under the insert id; disconnecting the node unregisters them. */
function metered(insertId: string, node: AudioNode, analysers: AnalyserNode[]): AudioNode {
  registerAnalysers(insertId, analysers);
  return composite(node, node, () => unregisterAnalysers(insertId, analysers));
}

export const spectrumAnalyzer = defineEffect(EFFECT_PARAMS['spectrum-analyzer'], (audio, p, insert) => {
  const analyser = new AnalyserNode(audio, {
    fftSize: 2 ** clamp(Math.round(Math.log2(p.fftSize)), 5, 15),
    smoothingTimeConstant: p.smoothing,
    minDecibels: p.minDb,
    maxDecibels: Math.max(p.minDb + 10, p.maxDb),
  });
  return metered(insert.id, analyser, [analyser]);
});

export const phaseMeter = defineEffect(EFFECT_PARAMS['phase-meter'], (audio, _p, insert) => {
  const input = gain(audio);
  if (!hasChannelRouting(audio)) return input;
  const splitter = splitStereo(audio, input);
  const sides = [0, 1].map((channel) => {
    const analyser = new AnalyserNode(audio, { fftSize: 1024, smoothingTimeConstant: 0 });
    splitter.connect(analyser, channel);
    return analyser;
  });
  return metered(insert.id, input, sides);
});

export const tuner = defineEffect(EFFECT_PARAMS.tuner, (audio, _p, insert) => {
  const analyser = new AnalyserNode(audio, { fftSize: 2048, smoothingTimeConstant: 0 });
  return metered(insert.id, analyser, [analyser]);
});
