import { clamp } from '../math.ts';
import { connectedBuses, describeParameters, timeCoefficient, valueAt, type ParameterMap } from './processorKit.ts';
import { PROCESSOR_PARAMS } from '../effects/effectParams.ts';

const P = PROCESSOR_PARAMS['transient-processor'];

/** Transient shaper: the gap between a 1 ms and an 80 ms follower lifts or lowers attacks and sustain. */
export class TransientProcessor extends AudioWorkletProcessor {
  static get parameterDescriptors(): AudioParamDescriptor[] {
    return describeParameters(P, ['sustain']);
  }

  private readonly fast: number[] = [];
  private readonly slow: number[] = [];

  process(inputs: Float32Array[][], outputs: Float32Array[][], parameters: ParameterMap): boolean {
    const buses = connectedBuses(inputs, outputs);
    if (!buses) return true;
    const { input, output, channels } = buses;
    const fastK = timeCoefficient(0.001, sampleRate);
    const slowK = timeCoefficient(0.08, sampleRate);
    const attack = valueAt(parameters.attack, 0, P.attack);
    for (let c = 0; c < channels; c++) {
      const x = input[c]!;
      const y = output[c]!;
      let fast = this.fast[c] ?? 0;
      let slow = this.slow[c] ?? 0;
      for (let i = 0; i < y.length; i++) {
        const mag = Math.abs(x[i]!);
        fast = fastK * fast + (1 - fastK) * mag;
        slow = slowK * slow + (1 - slowK) * mag;
        const norm = (fast - slow) / (slow + 1e-6);
        const sustain = valueAt(parameters.sustain, i, P.sustain);
        const gain = norm > 0 ? 1 + attack * Math.min(norm, 4) * 0.5 : 1 + sustain * Math.min(-norm, 4) * 0.5;
        y[i] = x[i]! * clamp(gain, 0.05, 4);
      }
      this.fast[c] = fast;
      this.slow[c] = slow;
    }
    return true;
  }
}

registerProcessor('transient-processor', TransientProcessor);
