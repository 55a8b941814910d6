import { connectedBuses, describeParameters, valueAt, type ParameterMap } from './processorKit.ts';
import { PROCESSOR_PARAMS } from '../effects/effectParams.ts';

const P = PROCESSOR_PARAMS['bitcrush-processor'];

/** Sample-rate reduction: holds each captured sample until the phase passes 1 again. */
export class BitcrushProcessor extends AudioWorkletProcessor {
  static get parameterDescriptors(): AudioParamDescriptor[] {
    return describeParameters(P, ['normFreq']);
  }

  // The phase starts at 1 so the very first sample is captured.
  private readonly phases: number[] = [];
  private readonly held: number[] = [];

  process(inputs: Float32Array[][], outputs: Float32Array[][], parameters: ParameterMap): boolean {
    const buses = connectedBuses(inputs, outputs);
    if (!buses) return true;
    const { input, output, channels } = buses;
    for (let c = 0; c < channels; c++) {
      const x = input[c]!;
      const y = output[c]!;
      let phase = this.phases[c] ?? 1;
      let held = this.held[c] ?? 0;
      for (let i = 0; i < y.length; i++) {
        phase += valueAt(parameters.normFreq, i, P.normFreq);
        if (phase >= 1) {
          phase -= 1;
          held = x[i]!;
        }
        y[i] = held;
      }
      this.phases[c] = phase;
      this.held[c] = held;
    }
    return true;
  }
}

registerProcessor('bitcrush-processor', BitcrushProcessor);
