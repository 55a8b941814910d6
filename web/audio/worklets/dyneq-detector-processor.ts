import { clamp, timeCoefficient, valueAt, type ParameterMap } from './processorKit.ts';

/**
 * Level detector of one dynamic-EQ band: reads the band-passed band and writes, per sample, the gain
 * in dB that the band's peaking filter should apply.
 */
export class DyneqDetectorProcessor extends AudioWorkletProcessor {
  static get parameterDescriptors(): AudioParamDescriptor[] {
    return [
      { name: 'threshold', defaultValue: -24, minValue: -100, maxValue: 0, automationRate: 'k-rate' },
      { name: 'ratio', defaultValue: 2, minValue: 1.001, maxValue: 100, automationRate: 'k-rate' },
      { name: 'attack', defaultValue: 0.01, minValue: 0.0001, maxValue: 1, automationRate: 'k-rate' },
      { name: 'release', defaultValue: 0.15, minValue: 0.001, maxValue: 5, automationRate: 'k-rate' },
      { name: 'mode', defaultValue: 1, minValue: -1, maxValue: 1, automationRate: 'k-rate' },
      { name: 'staticGain', defaultValue: 0, minValue: -40, maxValue: 40, automationRate: 'k-rate' },
    ];
  }

  private envelope = 0;

  process(inputs: Float32Array[][], outputs: Float32Array[][], parameters: ParameterMap): boolean {
    const band = inputs[0]?.[0];
    const out = outputs[0]?.[0];
    if (!out) return true;
    const threshold = valueAt(parameters.threshold, 0, -24);
    const slope = 1 - 1 / Math.max(valueAt(parameters.ratio, 0, 2), 1.001);
    const attack = timeCoefficient(Math.max(valueAt(parameters.attack, 0, 0.01), 0.0001), sampleRate);
    const release = timeCoefficient(Math.max(valueAt(parameters.release, 0, 0.15), 0.001), sampleRate);
    const sign = valueAt(parameters.mode, 0, 1) >= 0 ? -1 : 1;
    const staticGain = valueAt(parameters.staticGain, 0, 0);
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
