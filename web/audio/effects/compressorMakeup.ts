// The automatic make-up gain of the browser's DynamicsCompressorNode. Web Audio defines it as the
// 0.6 power of the inverse of the compression curve's output for a full-scale (1.0) input. The curve is
// the identity up to the threshold; across the knee it bends as t + (1 − e^(−k(x − t)))/k (linear
// amplitudes, t the threshold), with k chosen so that its slope in decibels has fallen to 1/ratio at
// the knee's end; beyond the knee it rises at 1/ratio dB per dB.
import { dbToGain, gainToDb } from '../decibels.ts';

export interface CompressorCurve {
  threshold: number;
  knee: number;
  ratio: number;
}

function kneeCurve(x: number, threshold: number, k: number): number {
  return x < threshold ? x : threshold + (1 - Math.exp(-k * (x - threshold))) / k;
}

/** The knee's k whose slope in decibels at the knee's end (`x`) is `slope`; the slope falls as k grows. */
function kneeSharpness(x: number, threshold: number, slope: number): number {
  let [low, high] = [0.1, 10000];
  for (let i = 0; i < 60; i++) {
    const k = Math.sqrt(low * high);
    const slopeAtEnd = (x * Math.exp(-k * (x - threshold))) / kneeCurve(x, threshold, k);
    if (slopeAtEnd < slope) high = k;
    else low = k;
  }
  return Math.sqrt(low * high);
}

/** The compressor's output level in dB for an input at 0 dBFS. */
function fullScaleOutputDb({ threshold, knee, ratio }: CompressorCurve): number {
  const thresholdGain = dbToGain(threshold);
  const kneeEnd = dbToGain(threshold + knee);
  const k = knee > 0 ? kneeSharpness(kneeEnd, thresholdGain, 1 / ratio) : 1;
  if (kneeEnd >= 1) return gainToDb(kneeCurve(1, thresholdGain, k), 0);
  return gainToDb(kneeCurve(kneeEnd, thresholdGain, k), 0) - (threshold + knee) / ratio;
}

/** The make-up gain (linear) a DynamicsCompressorNode applies to everything it passes. */
export function compressorMakeupGain(curve: CompressorCurve): number {
  return dbToGain(-0.6 * fullScaleOutputDb(curve));
}
