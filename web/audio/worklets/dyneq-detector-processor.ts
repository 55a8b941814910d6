import { clamp } from '../math.ts';
import { describeParameters, timeCoefficient, valueAt, type ParameterMap } from './processorKit.ts';
import { PROCESSOR_PARAMS } from '../effects/effectParams.ts';

const P = PROCESSOR_PARAMS['dyneq-detector-processor'];

/**
 * Level detector of one dynamic-EQ band: reads the band-passed band and writes, per sample, the gain
 * in dB that the band's peaking filter should apply.
 */
export class DyneqDetectorProcessor extends AudioWorkletProcessor {
  static get parameterDescriptors(): AudioParamDescriptor[] {
    return describeParameters(P);
  }

  private envelope = 0;

  process(inputs: Float32Array[][], outputs: Float32Array[][], parameters: ParameterMap): boolean {
    const band = inputs[0]?.[0];
    const out = outputs[0]?.[0];
    if (!out) return true;
    const threshold = valueAt(parameters.threshold, 0, P.threshold);
    const slope = 1 - 1 / valueAt(parameters.ratio, 0, P.ratio);
    const attack = timeCoefficient(valueAt(parameters.attack, 0, P.attack), sampleRate);
    const release = timeCoefficient(valueAt(parameters.release, 0, P.release), sampleRate);
    const sign = valueAt(parameters.mode, 0, P.mode) >= 0 ? -1 : 1;
    const staticGain = valueAt(parameters.staticGain, 0, P.staticGain);
    let e = this.envelope;
    for (let i = 0; i < out.length; i++) {
      const mag = band ? Math.abs(band[i]!) : 0;
      const k = mag > e ? attack : release;
      e = k * e + (1 - k) * mag;
      const over = 20 * Math.log10(e + 1e-9) - threshold;
      const dynamic = over > 0 ? sign * over * slope : 0;
      out[i] = clamp(staticGain + dynamic, -40, 40);
    }
    this.envelope = e;
    return true;
  }
}

registerProcessor('dyneq-detector-processor', DyneqDetectorProcessor);
