import { connectedBuses, describeParameters, valueAt, type ParameterMap } from './processorKit.ts';
import { PROCESSOR_PARAMS } from '../effects/effectParams.ts';
import { mirrorSpectrum, normalisedHann, StftChannel } from './stft.ts';
import { clamp } from '../math.ts';

const P = PROCESSOR_PARAMS['spectral-gate-processor'];

const FRAME = 1024;
const HOP = 256;
const RING = 8192;
const HALF = FRAME / 2;
const WINDOW = normalisedHann(FRAME);
const ACTIVE = 0.02;
const MAX_REPAIR_RUN = 16;

/** Noise removal and de-click state of one output channel. */
class GateChannel {
  reduction = 0;
  // Bins 0..N/2, the Nyquist bin included, each with its own noise estimate and smoothed gain.
  private readonly noise = new Float64Array(HALF + 1).fill(1e-4);
  private readonly gains = new Float64Array(HALF + 1).fill(1);
  readonly stft = new StftChannel(FRAME, HOP, RING, WINDOW, (re, im) => this.gate(re, im));
  scratch = new Float32Array(128);
  private good1 = 0;
  private good2 = 0;
  private average = 0.05;
  private run = 0;

  private gate(re: Float64Array, im: Float64Array): void {
    const floor = 10 ** ((-24 * this.reduction) / 20);
    const sensitivity = 1.5 + this.reduction;
    for (let k = 0; k <= HALF; k++) {
      const m = Math.sqrt(re[k]! * re[k]! + im[k]! * im[k]!);
      const n = this.noise[k]!;
      // The estimate follows minima quickly and maxima slowly, so it settles on the noise floor.
      this.noise[k] = m < n ? 0.9 * n + 0.1 * m : 0.9995 * n + 0.0005 * m;
      const snr = m / (this.noise[k]! * sensitivity + 1e-9);
      const soft = 1 / (1 + Math.exp(-3 * (snr - 1)));
      let g = 0.6 * this.gains[k]! + 0.4 * (floor + (1 - floor) * soft);
      if (Number.isNaN(g)) g = 1;
      this.gains[k] = g;
      re[k] = re[k]! * g;
      im[k] = im[k]! * g;
    }
    mirrorSpectrum(re, im);
  }

  /** Replaces isolated spikes in the second difference by a linear prediction, in place. */
  declick(block: Float32Array, amount: number): void {
    for (let i = 0; i < block.length; i++) {
      const x = block[i]!;
      const threshold = Math.max(0.03, (8 - 5 * amount) * this.average);
      const d2 = Math.abs(x - 2 * this.good1 + this.good2);
      if (d2 > threshold && this.run < MAX_REPAIR_RUN) {
        const limit = Math.max(Math.abs(this.good1), Math.abs(this.good2), 0.05);
        const predicted = 2 * this.good1 - this.good2;
        block[i] = clamp(predicted, -limit, limit);
        this.run += 1;
      } else {
        this.average = 0.99 * this.average + 0.01 * d2;
        this.good2 = this.good1;
        this.good1 = x;
        this.run = 0;
      }
    }
  }
}

/** Spectral noise gate with an optional de-clicker, for the noise-removal effect. */
export class SpectralGateProcessor extends AudioWorkletProcessor {
  static get parameterDescriptors(): AudioParamDescriptor[] {
    return describeParameters(P);
  }

  private readonly channels: GateChannel[] = [];

  process(inputs: Float32Array[][], outputs: Float32Array[][], parameters: ParameterMap): boolean {
    const buses = connectedBuses(inputs, outputs);
    if (!buses) return true;
    const { input, output } = buses;
    const reduction = valueAt(parameters.reduction, 0, P.reduction);
    const declick = valueAt(parameters.declick, 0, P.declick);
    for (let c = 0; c < output.length; c++) {
      const x = input[Math.min(c, input.length - 1)]!;
      const y = output[c]!;
      if (reduction < ACTIVE && declick < ACTIVE) {
        y.set(x);
        continue;
      }
      const channel = (this.channels[c] ??= new GateChannel());
      // Repairs work on a copy: the caller's input buffer is never altered.
      if (channel.scratch.length !== x.length) channel.scratch = new Float32Array(x.length);
      const block = channel.scratch;
      block.set(x);
      if (declick >= ACTIVE) channel.declick(block, declick);
      if (reduction >= ACTIVE) {
        channel.reduction = reduction;
        channel.stft.process(block, y);
      } else {
        y.set(block);
      }
    }
    return true;
  }
}

registerProcessor('spectral-gate-processor', SpectralGateProcessor);
