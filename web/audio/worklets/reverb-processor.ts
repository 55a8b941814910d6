import { PROCESSOR_PARAMS } from '../effects/effectParams.ts';
import { clamp } from '../math.ts';
import { describeParameters, valueAt, type ParameterMap } from './processorKit.ts';

/** Per character: delay-length scale, diffusion and damping offsets, network order, spring dispersion, early spread, output trim. */
export const REVERB_CHARACTERS = [
  { scale: 0.45, diff: -0.06, damp: 0.15, lines: 8, disp: 0, er: 0.75, out: 1.13 }, // room
  { scale: 1.0, diff: 0.1, damp: 0.1, lines: 8, disp: 0, er: 1.6, out: 1.0 }, // hall
  { scale: 0.55, diff: 0.18, damp: -0.22, lines: 8, disp: 0, er: 0.3, out: 0.65 }, // plate
  { scale: 0.26, diff: -0.2, damp: 0.05, lines: 4, disp: 36, er: 0.2, out: 0.81 }, // spring
] as const;

export const REVERB_BASE_MS = [23.11, 29.31, 37.13, 41.91, 47.31, 53.09, 59.71, 67.31];
export const REVERB_MAX_SCALE = 2.5;
export const REVERB_ER_T = [0.0043, 0.0089, 0.0131, 0.0177, 0.0231, 0.0292, 0.0361, 0.0437];
export const REVERB_ER_G = [0.84, -0.72, 0.63, -0.55, 0.47, -0.4, 0.34, -0.28];
export const REVERB_AP_MS = [4.771, 3.595, 12.734, 9.307];
export const REVERB_AP_STRETCH = 1.137;

const P = PROCESSOR_PARAMS['reverb-processor'];
const NAMES = Object.keys(P) as (keyof typeof P)[];

const DISPERSION_COEFFICIENT = 0.62;

function onePole(frequency: number, sr: number): number {
  return Math.min(1, 1 - Math.exp((-2 * Math.PI * frequency) / sr));
}

/** A Schroeder all-pass on a circular buffer. */
class AllPass {
  private readonly buffer: Float32Array;
  private index = 0;
  constructor(length: number) {
    this.buffer = new Float32Array(length);
  }
  run(x: number, c: number): number {
    const v = this.buffer[this.index]!;
    const w = x + v * c;
    this.buffer[this.index] = w;
    this.index = this.index + 1 === this.buffer.length ? 0 : this.index + 1;
    return v - w * c;
  }
}

/** A chain of first-order all-passes that smears a spring's chirp. */
class Dispersion {
  private readonly x1: Float64Array;
  private readonly y1: Float64Array;
  constructor(stages: number) {
    this.x1 = new Float64Array(stages);
    this.y1 = new Float64Array(stages);
  }
  run(x: number): number {
    for (let s = 0; s < this.x1.length; s++) {
      const y = -DISPERSION_COEFFICIENT * x + this.x1[s]! + DISPERSION_COEFFICIENT * this.y1[s]!;
      this.x1[s] = x;
      this.y1[s] = y;
      x = y;
    }
    return x;
  }
}

/** Reads a circular buffer at a fractional distance behind `write`. */
function readBehind(buffer: Float32Array, write: number, distance: number): number {
  const length = buffer.length;
  let position = write - distance;
  if (position < 0) position += length;
  let i = Math.floor(position);
  const frac = position - i;
  // A distance just above zero at index 0 can round up to exactly `length`.
  if (i >= length) i -= length;
  const a = buffer[i]!;
  const b = buffer[i + 1 === length ? 0 : i + 1]!;
  return a + (b - a) * frac;
}

/** Feedback-delay-network reverb with four characters (room, hall, plate, spring). */
export class ReverbProcessor extends AudioWorkletProcessor {
  static get parameterDescriptors(): AudioParamDescriptor[] {
    return describeParameters(P);
  }

  private readonly sr = sampleRate;
  private readonly character: (typeof REVERB_CHARACTERS)[number];
  private readonly lines: Float32Array[];
  private write = 0;
  private readonly baseDelays: Float64Array;
  private readonly delays: Float64Array;
  private readonly gains: Float64Array;
  private readonly targetDelays: Float64Array;
  private readonly targetGains: Float64Array;
  private readonly lfoPhases: Float64Array;
  private readonly lfoSin: Float64Array;
  private readonly lfoCos: Float64Array;
  private readonly lowPass: Float64Array;
  private readonly highPass: Float64Array;
  private readonly mixed: Float64Array;
  private readonly predelayL: Float32Array;
  private readonly predelayR: Float32Array;
  private predelayWrite = 0;
  private readonly early: Float32Array;
  private earlyWrite = 0;
  private readonly earlyTaps: number[];
  private readonly diffuserL: AllPass[];
  private readonly diffuserR: AllPass[];
  private readonly dispersionL: Dispersion;
  private readonly dispersionR: Dispersion;
  private predelay = 0;
  private feed = 1;
  private compensation = 1;
  private unfrozenCompensation = 1;
  private first = true;
  private highCutL = 0;
  private highCutR = 0;
  private dcInL = 0;
  private dcOutL = 0;
  private dcInR = 0;
  private dcOutR = 0;
  private idleBlocks = 0;
  private lastOutputPeak = 0;

  constructor(options?: AudioWorkletNodeOptions) {
    super(options);
    const requested = (options?.processorOptions as { type?: unknown } | undefined)?.type;
    const type =
      typeof requested === 'number' && Number.isInteger(requested) && requested >= 0 && requested <= 3 ? requested : 0;
    const character = REVERB_CHARACTERS[type]!;
    this.character = character;
    const sr = this.sr;
    const lineLength = Math.ceil(sr * (0.06731 * REVERB_MAX_SCALE + 0.012)) + 4;
    const n = character.lines;
    this.lines = Array.from({ length: n }, () => new Float32Array(lineLength));
    this.baseDelays = Float64Array.from(REVERB_BASE_MS.slice(0, n), (ms) => ((sr * ms) / 1000) * character.scale);
    this.delays = new Float64Array(n);
    this.gains = new Float64Array(n);
    this.targetDelays = new Float64Array(n);
    this.targetGains = new Float64Array(n);
    this.lfoPhases = Float64Array.from({ length: n }, (_, i) => i / n);
    this.lfoSin = new Float64Array(n);
    this.lfoCos = new Float64Array(n);
    this.lowPass = new Float64Array(n);
    this.highPass = new Float64Array(n);
    this.mixed = new Float64Array(n);
    const predelayLength = Math.ceil(0.5 * sr) + 4;
    this.predelayL = new Float32Array(predelayLength);
    this.predelayR = new Float32Array(predelayLength);
    this.early = new Float32Array(Math.ceil(0.12 * sr) + 4);
    this.earlyTaps = REVERB_ER_T.map((t) => clamp(Math.round(sr * t * character.er), 1, this.early.length - 2));
    const diffuser = (stretch: number) =>
      REVERB_AP_MS.map((ms) => new AllPass(Math.max(4, Math.round(((sr * ms) / 1000) * stretch * character.scale))));
    this.diffuserL = diffuser(1);
    this.diffuserR = diffuser(REVERB_AP_STRETCH);
    this.dispersionL = new Dispersion(character.disp);
    this.dispersionR = new Dispersion(character.disp);
  }

  process(inputs: Float32Array[][], outputs: Float32Array[][], parameters: ParameterMap): boolean {
    const output = outputs[0] ?? [];
    const outL = output[0];
    if (!outL) return true;
    const outR = output[1];
    const input = inputs[0] ?? [];
    const inL = input[0];
    const inR = input[1] ?? inL;
    const frames = outL.length;

    let inputPeak = 0;
    if (inL && inR)
      for (let i = 0; i < frames; i++) inputPeak = Math.max(inputPeak, Math.abs(inL[i]!), Math.abs(inR[i]!));
    if (inputPeak < 1e-7 && this.lastOutputPeak < 1e-6) this.idleBlocks += 1;
    else this.idleBlocks = 0;
    // After predelay plus the longest line have rung out, silence in and out costs nothing.
    if (this.idleBlocks > Math.ceil((0.8 * this.sr) / frames)) {
      for (const channel of output) channel.fill(0);
      return true;
    }

    const p = {} as Record<keyof typeof P, number>;
    for (const name of NAMES) p[name] = valueAt(parameters[name], 0, P[name]);
    const sr = this.sr;
    const character = this.character;
    const n = character.lines;
    const frozen = p.freeze >= 0.5;
    const multiplier = 0.15 + p.size * (REVERB_MAX_SCALE - 0.15);
    const dampAmount = clamp(p.damping + character.damp, 0, 1);
    const dampA = frozen ? 1 : onePole(20000 * (500 / 20000) ** dampAmount, sr);
    const lowCutA = onePole(frozen ? 5 : p.lowCut, sr);
    const highCutA = onePole(p.highCut, sr);
    const apC = clamp(0.62 * p.diffusion + character.diff, 0, 0.78);
    const modDepth = frozen ? 0 : p.modDepth * sr * 0.0022;
    const modStep = p.modRate / sr;
    const lineLength = this.lines[0]!.length;
    // The in-loop low cut (lp − hp) scales every frequency by 1 − a as well as cutting the lows, so a
    // frozen loop at gain 1 would lose about a per pass (several dB a minute). Frozen lines take the
    // gain that makes the loop's low cut unity at Nyquist and below unity everywhere else: the tail
    // holds steady, and only content near 5 Hz (DC included) dies away.
    const frozenGain = (1 - lowCutA / 2) / (1 - lowCutA);
    let gainSum = 0;
    for (let i = 0; i < n; i++) {
      let delay = clamp(this.baseDelays[i]! * multiplier, 8, lineLength - 4);
      if (frozen) delay = Math.round(delay);
      this.targetDelays[i] = delay;
      const gain = frozen ? frozenGain : clamp(10 ** ((-3 * (delay / sr)) / p.decay), 0, 0.9995);
      this.targetGains[i] = gain;
      gainSum += gain;
    }
    if (!frozen) {
      const mean = gainSum / n;
      this.unfrozenCompensation = clamp(1.72 * Math.max(1 - mean * mean, 1e-6) ** 0.42, 0.2, 4);
    }
    const targetCompensation = this.unfrozenCompensation;
    const targetPredelay = p.predelay * sr;
    const targetFeed = frozen ? 0 : 1;
    if (this.first) {
      this.first = false;
      this.delays.set(this.targetDelays);
      this.gains.set(this.targetGains);
      this.predelay = targetPredelay;
      this.feed = targetFeed;
      this.compensation = targetCompensation;
    }
    const smooth = 1 - Math.exp(-1 / (0.012 * sr));
    const early = p.early;
    const width = p.width;
    const outScale = (2 / n) * character.out;
    const norm = 1 / Math.sqrt(n);
    const { lines, delays, gains, targetDelays, targetGains, lfoPhases, lfoSin, lfoCos, lowPass, highPass, mixed } =
      this;
    // The LFO phases advance once per block; within the block their sines are rotated sample by
    // sample, starting exactly from each line's phase, so rounding never accumulates.
    const stepSin = Math.sin(2 * Math.PI * modStep);
    const stepCos = Math.cos(2 * Math.PI * modStep);
    if (modDepth > 0) {
      for (let i = 0; i < n; i++) {
        lfoSin[i] = Math.sin(2 * Math.PI * lfoPhases[i]!);
        lfoCos[i] = Math.cos(2 * Math.PI * lfoPhases[i]!);
        lfoPhases[i] = (lfoPhases[i]! + frames * modStep) % 1;
      }
    }
    let outputPeak = 0;

    for (let f = 0; f < frames; f++) {
      // (a) predelay
      this.predelayL[this.predelayWrite] = inL ? inL[f]! : 0;
      this.predelayR[this.predelayWrite] = inR ? inR[f]! : 0;
      this.predelay += (targetPredelay - this.predelay) * smooth;
      const pl = readBehind(this.predelayL, this.predelayWrite, this.predelay);
      const pr = readBehind(this.predelayR, this.predelayWrite, this.predelay);
      this.predelayWrite = (this.predelayWrite + 1) % this.predelayL.length;

      // (b) early reflections
      let earlyL = 0;
      let earlyR = 0;
      if (early > 0) {
        const ring = this.early;
        ring[this.earlyWrite] = (pl + pr) / 2;
        for (let j = 0; j < 8; j++) {
          let at = this.earlyWrite - this.earlyTaps[j]!;
          if (at < 0) at += ring.length;
          const tap = ring[at]! * REVERB_ER_G[j]!;
          if ((j & 1) === 0) earlyL += tap;
          else earlyR += tap;
        }
        earlyL *= 0.4;
        earlyR *= 0.4;
        this.earlyWrite = (this.earlyWrite + 1) % ring.length;
      }

      // (c) input diffusion
      let dl = pl;
      let dr = pr;
      for (let a = 0; a < 4; a++) {
        dl = this.diffuserL[a]!.run(dl, apC);
        dr = this.diffuserR[a]!.run(dr, apC);
      }

      // (d) network read: modulated delay, damping, low cut, decay gain
      for (let i = 0; i < n; i++) {
        delays[i] = delays[i]! + (targetDelays[i]! - delays[i]!) * smooth;
        gains[i] = gains[i]! + (targetGains[i]! - gains[i]!) * smooth;
        let distance = delays[i]!;
        if (modDepth > 0) {
          // sin(2π·phase) advanced by rotation: one multiply-add pair instead of a sine per sample.
          const s = lfoSin[i]!;
          const c = lfoCos[i]!;
          lfoSin[i] = s * stepCos + c * stepSin;
          lfoCos[i] = c * stepCos - s * stepSin;
          distance += modDepth * lfoSin[i]!;
        }
        const y = readBehind(lines[i]!, this.write, distance);
        lowPass[i] = lowPass[i]! + (y - lowPass[i]!) * dampA;
        highPass[i] = highPass[i]! + (lowPass[i]! - highPass[i]!) * lowCutA;
        mixed[i] = (lowPass[i]! - highPass[i]!) * gains[i]!;
      }

      // (e) normalised fast Walsh–Hadamard mix
      for (let size = 1; size < n; size <<= 1) {
        for (let start = 0; start < n; start += size << 1) {
          for (let k = start; k < start + size; k++) {
            const a = mixed[k]!;
            const b = mixed[k + size]!;
            mixed[k] = a + b;
            mixed[k + size] = a - b;
          }
        }
      }

      // (f) write back with the diffused input; (g) sum the outputs
      this.feed += (targetFeed - this.feed) * smooth;
      this.compensation += (targetCompensation - this.compensation) * smooth;
      let left = 0;
      let right = 0;
      for (let i = 0; i < n; i++) {
        const m = mixed[i]! * norm;
        let v = m + ((i & 1) === 0 ? dl : dr) * this.feed;
        if (!(Math.abs(v) <= 1e6)) v = 0;
        lines[i]![this.write] = v;
        if ((i & 1) === 0) left += m;
        else right += m;
      }
      this.write = this.write + 1 === lineLength ? 0 : this.write + 1;
      const scale = outScale * this.compensation;
      left *= scale;
      right *= scale;

      // (h) spring dispersion, (i) early reflections, (j) high cut, (k) DC blocker
      if (character.disp > 0) {
        left = this.dispersionL.run(left);
        right = this.dispersionR.run(right);
      }
      left += earlyL * early;
      right += earlyR * early;
      this.highCutL += (left - this.highCutL) * highCutA;
      this.highCutR += (right - this.highCutR) * highCutA;
      this.dcOutL = this.highCutL - this.dcInL + 0.9995 * this.dcOutL;
      this.dcInL = this.highCutL;
      this.dcOutR = this.highCutR - this.dcInR + 0.9995 * this.dcOutR;
      this.dcInR = this.highCutR;

      // (l) width
      const mid = (this.dcOutL + this.dcOutR) / 2;
      const side = ((this.dcOutL - this.dcOutR) / 2) * width;
      if (outR) {
        outL[f] = mid + side;
        outR[f] = mid - side;
        outputPeak = Math.max(outputPeak, Math.abs(mid + side), Math.abs(mid - side));
      } else {
        outL[f] = mid;
        outputPeak = Math.max(outputPeak, Math.abs(mid));
      }
    }
    this.lastOutputPeak = outputPeak;
    return true;
  }
}

registerProcessor('reverb-processor', ReverbProcessor);
