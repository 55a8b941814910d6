import { connectedBuses, timeCoefficient, valueAt, type ParameterMap } from './processorKit.ts';

/** Noise gate with linked detection: one envelope and one gain for all channels. */
export class GateProcessor extends AudioWorkletProcessor {
  static get parameterDescriptors(): AudioParamDescriptor[] {
    return [
      { name: 'threshold', defaultValue: -40, minValue: -100, maxValue: 0, automationRate: 'k-rate' },
      { name: 'attack', defaultValue: 0.001, minValue: 0.0001, maxValue: 1, automationRate: 'k-rate' },
      { name: 'hold', defaultValue: 0.05, minValue: 0, maxValue: 2, automationRate: 'k-rate' },
      { name: 'release', defaultValue: 0.05, minValue: 0.001, maxValue: 5, automationRate: 'k-rate' },
      { name: 'range', defaultValue: -80, minValue: -100, maxValue: 0, automationRate: 'k-rate' },
    ];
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
    const threshold = valueAt(parameters.threshold, 0, -40);
    const hold = valueAt(parameters.hold, 0, 0.05);
    const floor = 10 ** (Math.min(valueAt(parameters.range, 0, -80), 0) / 20);
    const detector = timeCoefficient(0.01, sr);
    const attack = timeCoefficient(Math.max(valueAt(parameters.attack, 0, 0.001), 0.0001), sr);
    const release = timeCoefficient(Math.max(valueAt(parameters.release, 0, 0.05), 0.001), sr);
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
