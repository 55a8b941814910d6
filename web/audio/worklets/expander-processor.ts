import { connectedBuses, timeCoefficient, valueAt, type ParameterMap } from './processorKit.ts';

/** Downward expander: below the threshold the level falls (ratio − 1) dB per dB, at most 60 dB. */
export class ExpanderProcessor extends AudioWorkletProcessor {
  static get parameterDescriptors(): AudioParamDescriptor[] {
    return [
      { name: 'threshold', defaultValue: -40, minValue: -100, maxValue: 0, automationRate: 'k-rate' },
      { name: 'ratio', defaultValue: 2, minValue: 1, maxValue: 20, automationRate: 'k-rate' },
      { name: 'attack', defaultValue: 0.005, minValue: 0.0001, maxValue: 1, automationRate: 'k-rate' },
      { name: 'release', defaultValue: 0.1, minValue: 0.001, maxValue: 2, automationRate: 'k-rate' },
    ];
  }

  private readonly envelopes: number[] = [];

  process(inputs: Float32Array[][], outputs: Float32Array[][], parameters: ParameterMap): boolean {
    const buses = connectedBuses(inputs, outputs);
    if (!buses) return true;
    const { input, output, channels } = buses;
    const threshold = valueAt(parameters.threshold, 0, -40);
    const ratio = valueAt(parameters.ratio, 0, 2);
    const attack = timeCoefficient(Math.max(valueAt(parameters.attack, 0, 0.005), 0.0001), sampleRate);
    const release = timeCoefficient(Math.max(valueAt(parameters.release, 0, 0.1), 0.001), sampleRate);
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
