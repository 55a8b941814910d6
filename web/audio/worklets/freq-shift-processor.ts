import { connectedBuses, describeParameters, valueAt, type ParameterMap } from './processorKit.ts';
import { PROCESSOR_PARAMS } from '../effects/effectParams.ts';

const P = PROCESSOR_PARAMS['freq-shift-processor'];

const TAPS = 65;
const CENTRE = 32;

/**
 * Odd taps of a Hamming-windowed 65-tap Hilbert transformer; the even taps are zero and skipped.
 * `offset` counts from the oldest buffered sample, so coefficient i applies to the sample i frames
 * before the newest one (true convolution order): read the other way round the filter becomes the
 * negative Hilbert transform and a positive shift would move the signal down.
 */
const HILBERT: { offset: number; h: number }[] = [];
for (let i = 0; i < TAPS; i++) {
  const k = i - CENTRE;
  if (k % 2 === 0) continue;
  const h = (2 / (Math.PI * k)) * (0.54 - 0.46 * Math.cos((2 * Math.PI * i) / (TAPS - 1)));
  HILBERT.push({ offset: TAPS - 1 - i, h });
}

/** Single-sideband frequency shifter: every partial moves by the same number of hertz. */
export class FreqShiftProcessor extends AudioWorkletProcessor {
  static get parameterDescriptors(): AudioParamDescriptor[] {
    return describeParameters(P, ['shift', 'mix']);
  }

  private readonly buffers: Float32Array[] = [];
  private readonly positions: number[] = [];
  private phase = 0;

  process(inputs: Float32Array[][], outputs: Float32Array[][], parameters: ParameterMap): boolean {
    const buses = connectedBuses(inputs, outputs);
    if (!buses) return true;
    const { input, output, channels } = buses;
    const step = (2 * Math.PI) / sampleRate;
    let endPhase = this.phase;
    for (let c = 0; c < channels; c++) {
      const buffer = (this.buffers[c] ??= new Float32Array(TAPS));
      let pos = this.positions[c] ?? 0;
      // Every channel starts from the same phase so a stereo pair shifts identically.
      let phase = this.phase;
      const x = input[c]!;
      const y = output[c]!;
      for (let i = 0; i < y.length; i++) {
        buffer[pos] = x[i]!;
        pos = pos + 1 === TAPS ? 0 : pos + 1;
        let q = 0;
        for (const { offset, h } of HILBERT) {
          const j = pos + offset;
          q += h * buffer[j >= TAPS ? j - TAPS : j]!;
        }
        const centre = pos + CENTRE;
        const inPhase = buffer[centre >= TAPS ? centre - TAPS : centre]!;
        phase += step * valueAt(parameters.shift, i, P.shift);
        if (phase > Math.PI) phase -= 2 * Math.PI;
        else if (phase < -Math.PI) phase += 2 * Math.PI;
        const shifted = inPhase * Math.cos(phase) - q * Math.sin(phase);
        const mix = valueAt(parameters.mix, i, P.mix);
        y[i] = inPhase * (1 - mix) + shifted * mix;
      }
      this.positions[c] = pos;
      endPhase = phase;
    }
    this.phase = endPhase;
    return true;
  }
}

registerProcessor('freq-shift-processor', FreqShiftProcessor);
