import { connectedBuses, describeParameters, valueAt, type ParameterMap } from './processorKit.ts';
import { PROCESSOR_PARAMS } from '../effects/effectParams.ts';
import { mirrorSpectrum, normalisedHann, StftChannel } from './stft.ts';

const P = PROCESSOR_PARAMS['pitch-shift-processor'];

const FRAME = 2048;
const HOP = 512;
const RING = 16384;
const HALF = FRAME / 2;
const WINDOW = normalisedHann(FRAME);
const TWO_PI = 2 * Math.PI;

function wrap(phase: number): number {
  return phase - TWO_PI * Math.round(phase / TWO_PI);
}

/** Phase-vocoder state of one output channel. */
class VocoderChannel {
  ratio = 1;
  private readonly lastPhase = new Float64Array(HALF);
  private readonly accumulated = new Float64Array(HALF);
  private readonly targetRe = new Float64Array(HALF);
  private readonly targetIm = new Float64Array(HALF);
  readonly stft = new StftChannel(FRAME, HOP, RING, WINDOW, (re, im) => this.shift(re, im));

  private shift(re: Float64Array, im: Float64Array): void {
    const { ratio, lastPhase, accumulated, targetRe, targetIm } = this;
    targetRe.fill(0);
    targetIm.fill(0);
    for (let k = 0; k < HALF; k++) {
      const magnitude = Math.sqrt(re[k]! * re[k]! + im[k]! * im[k]!);
      const phase = Math.atan2(im[k]!, re[k]!);
      const deviation = wrap(phase - lastPhase[k]! - (TWO_PI * k * HOP) / FRAME);
      const trueFrequency = (TWO_PI * k) / FRAME + deviation / HOP;
      let acc = accumulated[k]! + trueFrequency * HOP * ratio;
      if (Number.isNaN(acc)) acc = 0;
      else if (Math.abs(acc) > 1e6) acc %= TWO_PI;
      accumulated[k] = acc;
      lastPhase[k] = phase;
      const target = Math.round(k * ratio);
      if (target >= 0 && target < HALF) {
        targetRe[target] = targetRe[target]! + magnitude * Math.cos(acc);
        targetIm[target] = targetIm[target]! + magnitude * Math.sin(acc);
      }
    }
    re.fill(0);
    im.fill(0);
    re.set(targetRe);
    im.set(targetIm);
    mirrorSpectrum(re, im);
  }
}

/** Phase-vocoder pitch shifter; below 0.05 semitones it is an exact pass-through. */
export class PitchShiftProcessor extends AudioWorkletProcessor {
  static get parameterDescriptors(): AudioParamDescriptor[] {
    return describeParameters(P);
  }

  private readonly channels: VocoderChannel[] = [];

  process(inputs: Float32Array[][], outputs: Float32Array[][], parameters: ParameterMap): boolean {
    const buses = connectedBuses(inputs, outputs);
    if (!buses) return true;
    const { input, output } = buses;
    const semitones = valueAt(parameters.semitones, 0, P.semitones);
    for (let c = 0; c < output.length; c++) {
      // A mono source feeding a stereo node reaches both sides.
      const x = input[Math.min(c, input.length - 1)]!;
      if (Math.abs(semitones) < 0.05) {
        output[c]!.set(x);
        continue;
      }
      const channel = (this.channels[c] ??= new VocoderChannel());
      channel.ratio = 2 ** (semitones / 12);
      channel.stft.process(x, output[c]!);
    }
    return true;
  }
}

registerProcessor('pitch-shift-processor', PitchShiftProcessor);
