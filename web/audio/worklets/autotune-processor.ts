import { describeParameters, valueAt, type ParameterMap } from './processorKit.ts';
import { PROCESSOR_PARAMS } from '../effects/effectParams.ts';

const P = PROCESSOR_PARAMS['autotune-processor'];

/** Pitch classes of each scale, from the key: chromatic, major, minor, major and minor pentatonic. */
const SCALES: readonly (readonly number[])[] = [
  [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11],
  [0, 2, 4, 5, 7, 9, 11],
  [0, 2, 3, 5, 7, 8, 10],
  [0, 2, 4, 7, 9],
  [0, 3, 5, 7, 10],
];

/** The detector's window, in decimated samples, and how often it runs, in input samples. */
const WINDOW = 512;
const DETECT_EVERY = 256;
const YIN_THRESHOLD = 0.15;

/** The scale note nearest to the fractional MIDI note `m` (the first found on a tie). */
export function nearestScaleNote(m: number, key: number, scale: number): number {
  const classes = SCALES[scale] ?? SCALES[0]!;
  let best = Number.NaN;
  for (let note = Math.floor(m) - 12; note <= Math.floor(m) + 13; note++) {
    if (!classes.includes((((note - key) % 12) + 12) % 12)) continue;
    if (Number.isNaN(best) || Math.abs(note - m) < Math.abs(best - m)) best = note;
  }
  return best;
}

/**
 * Pitch correction: the input's pitch is found by YIN at half the sample rate (70–1000 Hz) every
 * 256 samples, its distance to the nearest note of the scale becomes a target shift scaled by the
 * strength, the applied shift follows it with the retune time, and a two-tap delay-line shifter
 * moves every channel by that shift plus the fixed transposition.
 */
export class AutotuneProcessor extends AudioWorkletProcessor {
  static get parameterDescriptors(): AudioParamDescriptor[] {
    return describeParameters(P);
  }

  private readonly decimatedRate = sampleRate / 2;
  private readonly minLag = Math.max(2, Math.floor(this.decimatedRate / 1000));
  private readonly maxLag = Math.min(511, Math.ceil(this.decimatedRate / 70));
  private readonly ring = new Float32Array(WINDOW + this.maxLag + 1);
  private readonly frame = new Float32Array(this.ring.length);
  private readonly difference = new Float32Array(this.maxLag + 2);
  private ringWritten = 0;
  private half: number | undefined;
  private sinceDetection = 0;
  private target = 0;
  private shift = 0;
  private phase = 0;
  private readonly span = Math.round(0.04 * sampleRate);
  private readonly lines: { buffer: Float32Array; write: number }[] = [];

  process(inputs: Float32Array[][], outputs: Float32Array[][], parameters: ParameterMap): boolean {
    const input = inputs[0] ?? [];
    const output = outputs[0] ?? [];
    const frames = output[0]?.length ?? 128;
    const strength = valueAt(parameters.strength, 0, P.strength);
    this.listen(input, frames, strength, valueAt(parameters.key, 0, P.key), valueAt(parameters.scale, 0, P.scale));
    const retuneMs = valueAt(parameters.retuneMs, 0, P.retuneMs);
    this.shift += (this.target - this.shift) * (1 - Math.exp(-frames / ((retuneMs * sampleRate) / 1000)));
    const ratio = 2 ** ((this.shift + valueAt(parameters.semitones, 0, P.semitones)) / 12);
    let endPhase = this.phase;
    for (let c = 0; c < output.length; c++) {
      endPhase = this.shiftChannel(c, input[c] ?? input[0], output[c]!, ratio);
    }
    this.phase = endPhase;
    return true;
  }

  /** Feeds the detector and, every 256 samples, sets the target shift. */
  private listen(input: Float32Array[], frames: number, strength: number, key: number, scale: number): void {
    const left = input[0];
    const right = input[1] ?? left;
    for (let i = 0; i < frames; i++) {
      const mono = left && right ? (left[i]! + right[i]!) / 2 : 0;
      if (this.half === undefined) {
        this.half = mono;
        continue;
      }
      this.ring[this.ringWritten % this.ring.length] = (this.half + mono) / 2;
      this.ringWritten++;
      this.half = undefined;
    }
    this.sinceDetection += frames;
    if (this.sinceDetection < DETECT_EVERY) return;
    this.sinceDetection -= DETECT_EVERY;
    if (this.ringWritten < this.ring.length) return;
    if (strength <= 0) {
      this.target = 0;
      return;
    }
    const f0 = this.detect();
    if (f0 === undefined) {
      this.target /= 2;
      return;
    }
    const m = 69 + 12 * Math.log2(f0 / 440);
    this.target = (nearestScaleNote(m, Math.round(key), Math.round(scale)) - m) * strength;
  }

  /** YIN over the last window of the ring; undefined for silence or no clear period. */
  private detect(): number | undefined {
    const { ring, frame, difference: d, minLag, maxLag } = this;
    const n = ring.length;
    for (let i = 0; i < n; i++) frame[i] = ring[(this.ringWritten + i) % n]!;
    let energy = 0;
    for (let i = 0; i < WINDOW; i++) energy += frame[i]! * frame[i]!;
    if (energy / WINDOW < 1e-6) return undefined;
    let running = 0;
    for (let lag = 1; lag <= maxLag + 1; lag++) {
      let sum = 0;
      for (let i = 0; i < WINDOW; i++) {
        const diff = frame[i]! - frame[i + lag]!;
        sum += diff * diff;
      }
      running += sum;
      d[lag] = running > 0 ? (sum * lag) / running : 1;
    }
    for (let lag = minLag; lag <= maxLag; lag++) {
      if (d[lag]! >= YIN_THRESHOLD) continue;
      let tau = lag;
      while (tau + 1 <= maxLag && d[tau + 1]! < d[tau]!) tau++;
      const a = d[tau - 1]!;
      const b = d[tau]!;
      const c = d[tau + 1]!;
      const curvature = a - 2 * b + c;
      const offset = curvature > 0 ? Math.max(-1, Math.min(1, (a - c) / (2 * curvature))) : 0;
      return this.decimatedRate / (tau + offset);
    }
    return undefined;
  }

  /**
   * The two-tap shifter of one channel: a delay line read at two delays half a span apart, moving
   * by (1 − ratio) of a span per span and crossfaded with sin² weights. Returns the phase it ended on.
   */
  private shiftChannel(c: number, x: Float32Array | undefined, y: Float32Array, ratio: number): number {
    const D = this.span;
    const line = (this.lines[c] ??= { buffer: new Float32Array(2 * D + 8), write: 0 });
    const { buffer } = line;
    const size = buffer.length;
    const step = (1 - ratio) / D;
    let phase = this.phase;
    let write = line.write;
    const tap = (delay: number) => {
      const at = write - delay;
      const base = Math.floor(at);
      const fraction = at - base;
      const i0 = ((base % size) + size) % size;
      const i1 = (i0 + 1) % size;
      return buffer[i0]! + (buffer[i1]! - buffer[i0]!) * fraction;
    };
    for (let i = 0; i < y.length; i++) {
      buffer[write] = x ? x[i]! : 0;
      const other = (phase + 0.5) % 1;
      const a = Math.sin(Math.PI * phase);
      const b = Math.sin(Math.PI * other);
      y[i] = tap(phase * D + 2) * a * a + tap(other * D + 2) * b * b;
      phase += step;
      phase -= Math.floor(phase);
      write = (write + 1) % size;
    }
    line.write = write;
    return phase;
  }
}

registerProcessor('autotune-processor', AutotuneProcessor);
