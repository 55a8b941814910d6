import { connectedBuses, describeParameters, timeCoefficient, valueAt, type ParameterMap } from './processorKit.ts';
import { PROCESSOR_PARAMS } from '../effects/effectParams.ts';

const P = PROCESSOR_PARAMS['gate-processor'];

/** Noise gate with linked detection: one envelope and one gain for all channels. */
export class GateProcessor extends AudioWorkletProcessor {
  static get parameterDescriptors(): AudioParamDescriptor[] {
    return describeParameters(P);
  }

  private envelope = 0;
  // The gate starts closed, so nothing leaks through before the detector has seen signal.
  private gain = 0;
  private holdFrames = 0;

  process(inputs: Float32Array[][], outputs: Float32Array[][], parameters: ParameterMap): boolean {
    const buses = connectedBuses(inputs, outputs);
    if (!buses) return true;
    const { input, output, channels } = buses;
    const sr = sampleRate;
    const threshold = valueAt(parameters.threshold, 0, P.threshold);
    const hold = valueAt(parameters.hold, 0, P.hold);
    const floor = 10 ** (valueAt(parameters.range, 0, P.range) / 20);
    const detector = timeCoefficient(0.01, sr);
    const attack = timeCoefficient(valueAt(parameters.attack, 0, P.attack), sr);
    const release = timeCoefficient(valueAt(parameters.release, 0, P.release), sr);
    const frames = output[0]?.length ?? 0;
    for (let i = 0; i < frames; i++) {
      let mag = 0;
      for (let c = 0; c < channels; c++) mag = Math.max(mag, Math.abs(input[c]![i]!));
      this.envelope = mag > this.envelope ? mag : detector * this.envelope + (1 - detector) * mag;
      const level = 20 * Math.log10(this.envelope + 1e-9);
      let target: number;
      if (level > threshold) {
        this.holdFrames = hold * sr;
        target = 1;
      } else if (this.holdFrames > 0) {
        this.holdFrames -= 1;
        target = 1;
      } else {
        target = floor;
      }
      const k = target > this.gain ? attack : release;
      this.gain = k * this.gain + (1 - k) * target;
      for (let c = 0; c < channels; c++) output[c]![i] = input[c]![i]! * this.gain;
    }
    return true;
  }
}

registerProcessor('gate-processor', GateProcessor);
