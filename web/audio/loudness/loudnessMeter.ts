// Loudness to ITU-R BS.1770-4 with EBU R128 gating (EBU Tech 3341) and loudness range (EBU Tech 3342).
// Pure arithmetic over Float32Array channels: no DOM, no Web Audio, so the studio's live meter, an
// offline render and the backend's music generator all measure with this one implementation.

import { KWeightingFilter } from './kWeighting.ts';
import { TruePeakFollower } from './truePeak.ts';

export interface LoudnessReadout {
  /** 400 ms loudness, LUFS (−∞ before any audio). */
  momentary: number;
  /** 3 s loudness, LUFS (the whole signal so far before 3 s). */
  shortTerm: number;
  /** Gated programme loudness, LUFS (−∞ when nothing passes the absolute gate). */
  integrated: number;
  /** Loudness range, LU (0 when fewer than two short-term blocks pass the gates). */
  lra: number;
  /** dBTP (−∞ for silence). */
  truePeak: number;
  /** Largest sample magnitude, dBFS (−∞ for silence). */
  samplePeak: number;
  /** Largest momentary and short-term loudness seen, LUFS. */
  maxMomentary: number;
  maxShortTerm: number;
}

export interface LoudnessMeasurement extends LoudnessReadout {
  /** Momentary and short-term loudness every 100 ms, LUFS, one value per completed 100 ms step. */
  momentarySeries: Float32Array;
  shortTermSeries: Float32Array;
}

const BUCKET_SECONDS = 0.1;
const MOMENTARY_BUCKETS = 4;
const SHORT_TERM_BUCKETS = 30;
const ABSOLUTE_GATE_LUFS = -70;
const INTEGRATED_RELATIVE_GATE_LU = -10;
const RANGE_RELATIVE_GATE_LU = -20;
const OFFLINE_BLOCK_FRAMES = 8192;

/** Loudness of a weighted mean square, LUFS. */
export function loudnessOf(meanSquare: number): number {
  return meanSquare > 0 ? -0.691 + 10 * Math.log10(meanSquare) : -Infinity;
}

function meanSquareOf(lufs: number): number {
  return 10 ** ((lufs + 0.691) / 10);
}

function decibels(linear: number): number {
  return linear > 0 ? 20 * Math.log10(linear) : -Infinity;
}

/**
 * Channel weights of BS.1770-4 for the layouts it defines: every channel counts once, except the two
 * surround channels of a five-channel (L, R, C, Ls, Rs) signal, which count 1.41 times. A mono signal is
 * ONE channel: a mono file measures 3 dB below the same signal played on both sides of a stereo file,
 * exactly as the standard sums channels; nothing is duplicated.
 */
export function channelWeights(channelCount: number): number[] {
  return Array.from({ length: channelCount }, (_, i) => (channelCount === 5 && i >= 3 ? 1.41 : 1));
}

/** Mean of the values above `gate`, or NaN when none is. */
function gatedMean(values: readonly number[], gate: number): number {
  let sum = 0;
  let count = 0;
  for (const v of values) {
    if (v > gate) {
      sum += v;
      count++;
    }
  }
  return count > 0 ? sum / count : Number.NaN;
}

/**
 * The loudness meter: feed it blocks of any length (live: one audio quantum or one analyser tap at a
 * time; offline: slices of a rendered buffer) and read it at any moment. Every 100 ms step completes a
 * bucket of weighted mean square; 400 ms and 3 s blocks overlap by 75 % and 96.7 %, as the standards ask.
 */
export class LoudnessMeter {
  private readonly bucketFrames: number;
  private readonly weights: number[];
  private filters: KWeightingFilter[];
  private peaks: TruePeakFollower[];
  private bucketSums: number[];
  private bucketFill = 0;
  /** Weighted mean square of every completed 100 ms bucket. */
  private buckets: number[] = [];
  /** Mean squares of the 400 ms and 3 s blocks ending at each bucket, once those exist. */
  private momentaryBlocks: number[] = [];
  private shortTermBlocks: number[] = [];
  private maxMomentary = 0;
  private maxShortTerm = 0;

  constructor(
    private readonly sampleRate: number,
    private readonly channelCount: number,
  ) {
    if (!(sampleRate > 0) || !Number.isFinite(sampleRate)) throw new Error(`Sample rate ${sampleRate} is not a rate`);
    if (!Number.isInteger(channelCount) || channelCount < 1) throw new Error(`${channelCount} is not a channel count`);
    this.bucketFrames = Math.round(BUCKET_SECONDS * sampleRate);
    this.weights = channelWeights(channelCount);
    this.filters = [];
    this.peaks = [];
    this.bucketSums = [];
    this.reset();
  }

  reset(): void {
    this.filters = Array.from({ length: this.channelCount }, () => new KWeightingFilter(this.sampleRate));
    this.peaks = Array.from({ length: this.channelCount }, () => new TruePeakFollower());
    this.bucketSums = new Array<number>(this.channelCount).fill(0);
    this.bucketFill = 0;
    this.buckets = [];
    this.momentaryBlocks = [];
    this.shortTermBlocks = [];
    this.maxMomentary = 0;
    this.maxShortTerm = 0;
  }

  /** Adds one block: one array per channel, all of the same length. */
  process(channels: readonly Float32Array[]): void {
    if (channels.length !== this.channelCount) {
      throw new Error(`The meter measures ${this.channelCount} channels, not ${channels.length}`);
    }
    const frames = channels[0]!.length;
    if (channels.some((channel) => channel.length !== frames)) throw new Error('Channel blocks differ in length');
    for (let c = 0; c < this.channelCount; c++) this.peaks[c]!.process(channels[c]!, 0, frames);
    let at = 0;
    while (at < frames) {
      const end = Math.min(frames, at + this.bucketFrames - this.bucketFill);
      for (let c = 0; c < this.channelCount; c++) {
        this.bucketSums[c]! += this.filters[c]!.sumOfSquares(channels[c]!, at, end);
      }
      this.bucketFill += end - at;
      at = end;
      if (this.bucketFill === this.bucketFrames) this.completeBucket();
    }
  }

  private completeBucket(): void {
    let meanSquare = 0;
    for (let c = 0; c < this.channelCount; c++) {
      meanSquare += (this.weights[c]! * this.bucketSums[c]!) / this.bucketFrames;
      this.bucketSums[c] = 0;
    }
    this.bucketFill = 0;
    this.buckets.push(meanSquare);
    const n = this.buckets.length;
    if (n >= MOMENTARY_BUCKETS) {
      const block = this.recentMean(MOMENTARY_BUCKETS);
      this.momentaryBlocks.push(block);
      this.maxMomentary = Math.max(this.maxMomentary, block);
    }
    if (n >= SHORT_TERM_BUCKETS) {
      const block = this.recentMean(SHORT_TERM_BUCKETS);
      this.shortTermBlocks.push(block);
      this.maxShortTerm = Math.max(this.maxShortTerm, block);
    }
  }

  /** Mean of the last min(count, n) buckets (0 before the first). */
  private recentMean(count: number): number {
    const n = this.buckets.length;
    const from = Math.max(0, n - count);
    let sum = 0;
    for (let i = from; i < n; i++) sum += this.buckets[i]!;
    return n > from ? sum / (n - from) : 0;
  }

  read(): LoudnessReadout {
    const absoluteGate = meanSquareOf(ABSOLUTE_GATE_LUFS);
    const ungated = gatedMean(this.momentaryBlocks, absoluteGate);
    const relativeGate = meanSquareOf(loudnessOf(ungated) + INTEGRATED_RELATIVE_GATE_LU);
    const gated = gatedMean(this.momentaryBlocks, Math.max(absoluteGate, relativeGate));
    const integrated = Number.isNaN(ungated) ? -Infinity : loudnessOf(Number.isNaN(gated) ? ungated : gated);
    const truePeak = Math.max(0, ...this.peaks.map((p) => p.truePeak));
    const samplePeak = Math.max(0, ...this.peaks.map((p) => p.samplePeakValue));
    return {
      momentary: loudnessOf(this.recentMean(MOMENTARY_BUCKETS)),
      shortTerm: loudnessOf(this.recentMean(SHORT_TERM_BUCKETS)),
      integrated,
      lra: this.loudnessRange(),
      truePeak: decibels(truePeak),
      samplePeak: decibels(samplePeak),
      maxMomentary: loudnessOf(this.maxMomentary),
      maxShortTerm: loudnessOf(this.maxShortTerm),
    };
  }

  /**
   * EBU Tech 3342: the 3 s blocks above −70 LUFS, then above their own mean − 20 LU; the spread between
   * the 10th and 95th percentiles of their loudness.
   */
  private loudnessRange(): number {
    const absoluteGate = meanSquareOf(ABSOLUTE_GATE_LUFS);
    const ungated = gatedMean(this.shortTermBlocks, absoluteGate);
    if (Number.isNaN(ungated)) return 0;
    const gate = Math.max(absoluteGate, meanSquareOf(loudnessOf(ungated) + RANGE_RELATIVE_GATE_LU));
    const passed = this.shortTermBlocks
      .filter((block) => block > gate)
      .map(loudnessOf)
      .sort((a, b) => a - b);
    if (passed.length < 2) return 0;
    const n = passed.length;
    return Math.max(0, passed[Math.floor(0.95 * n)]! - passed[Math.floor(0.1 * n)]!);
  }

  /** Loudness every 100 ms so far: momentary and short-term over the buckets that existed then. */
  series(): { momentary: Float32Array; shortTerm: Float32Array } {
    const n = this.buckets.length;
    const momentary = new Float32Array(n);
    const shortTerm = new Float32Array(n);
    let sum4 = 0;
    let sum30 = 0;
    for (let i = 0; i < n; i++) {
      const b = this.buckets[i]!;
      sum4 += b - (i >= MOMENTARY_BUCKETS ? this.buckets[i - MOMENTARY_BUCKETS]! : 0);
      sum30 += b - (i >= SHORT_TERM_BUCKETS ? this.buckets[i - SHORT_TERM_BUCKETS]! : 0);
      momentary[i] = loudnessOf(sum4 / Math.min(i + 1, MOMENTARY_BUCKETS));
      shortTerm[i] = loudnessOf(sum30 / Math.min(i + 1, SHORT_TERM_BUCKETS));
    }
    return { momentary, shortTerm };
  }
}

/**
 * Measures a whole signal (a rendered mix, a decoded file): one Float32Array per channel, in blocks of
 * 8192 frames. A mono signal is passed as one channel (see `channelWeights`).
 */
export function measureLoudness(channels: readonly Float32Array[], sampleRate: number): LoudnessMeasurement {
  const meter = new LoudnessMeter(sampleRate, channels.length);
  const frames = channels[0]?.length ?? 0;
  for (let at = 0; at < frames; at += OFFLINE_BLOCK_FRAMES) {
    const end = Math.min(frames, at + OFFLINE_BLOCK_FRAMES);
    meter.process(channels.map((channel) => channel.subarray(at, end)));
  }
  const { momentary, shortTerm } = meter.series();
  return { ...meter.read(), momentarySeries: momentary, shortTermSeries: shortTerm };
}
