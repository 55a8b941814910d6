import { connectedBuses, describeParameters, timeCoefficient, valueAt, type ParameterMap } from './processorKit.ts';
import { PROCESSOR_PARAMS } from '../effects/effectParams.ts';

const P = PROCESSOR_PARAMS['expander-processor'];

/** Downward expander: below the threshold the level falls (ratio − 1) dB per dB, at most 60 dB. */
export class ExpanderProcessor extends AudioWorkletProcessor {
  static get parameterDescriptors(): AudioParamDescriptor[] {
    return describeParameters(P);
  }

  private readonly envelopes: number[] = [];

  process(inputs: Float32Array[][], outputs: Float32Array[][], parameters: ParameterMap): boolean {
    const buses = connectedBuses(inputs, outputs);
    if (!buses) return true;
    const { input, output, channels } = buses;
    const threshold = valueAt(parameters.threshold, 0, P.threshold);
    const ratio = valueAt(parameters.ratio, 0, P.ratio);
    const attack = timeCoefficient(valueAt(parameters.attack, 0, P.attack), sampleRate);
    const release = timeCoefficient(valueAt(parameters.release, 0, P.release), sampleRate);
    for (let c = 0; c < channels; c++) {
      const x = input[c]!;
      const y = output[c]!;
      let e = this.envelopes[c] ?? 0;
      for (let i = 0; i < y.length; i++) {
        const mag = Math.abs(x[i]!);
        const k = mag > e ? attack : release;
        e = k * e + (1 - k) * mag;
        const level = 20 * Math.log10(e + 1e-9);
        const gainDb = level < threshold ? Math.max((level - threshold) * (ratio - 1), -60) : 0;
        y[i] = x[i]! * 10 ** (gainDb / 20);
      }
      this.envelopes[c] = e;
    }
    return true;
  }
}

registerProcessor('expander-processor', ExpanderProcessor);
