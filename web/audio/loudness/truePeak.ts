// True peak by 4× oversampling (ITU-R BS.1770-4 Annex 2): a 48-tap windowed-sinc interpolator split
// into four 12-tap phases; every phase output's magnitude counts, so a peak between samples shows.

const FACTOR = 4;
const TAPS = 48;
const TAPS_PER_PHASE = TAPS / FACTOR;
const CENTRE = (TAPS - 1) / 2;

/** PHASES[p][j]: the weight of input sample n − j in the p-th interpolated point after sample n − 6. */
const PHASES: readonly Float64Array[] = Array.from({ length: FACTOR }, (_, p) => {
  const phase = new Float64Array(TAPS_PER_PHASE);
  for (let j = 0; j < TAPS_PER_PHASE; j++) {
    const o = j * FACTOR + p;
    const t = (Math.PI * (o - CENTRE)) / FACTOR;
    const window = 0.5 - 0.5 * Math.cos((2 * Math.PI * o) / (TAPS - 1));
    phase[j] = (Math.sin(t) / t) * window;
  }
  return phase;
});

/**
 * A bound on any interpolated value given the largest input magnitude in the window: lets the scan skip
 * windows that cannot beat the peak found so far.
 */
const GAIN_BOUND = Math.max(...PHASES.map((phase) => phase.reduce((sum, w) => sum + Math.abs(w), 0)));

/** One channel's true-peak follower; the last 11 samples carry over between blocks. */
export class TruePeakFollower {
  private readonly history = new Float32Array(TAPS_PER_PHASE - 1);
  private peak = 0;
  private samplePeak = 0;

  /** The largest interpolated magnitude so far (linear). */
  get truePeak(): number {
    return Math.max(this.peak, this.samplePeak);
  }

  /** The largest sample magnitude so far (linear). */
  get samplePeakValue(): number {
    return this.samplePeak;
  }

  process(input: Float32Array, from: number, to: number): void {
    const keep = TAPS_PER_PHASE - 1;
    const window = new Float32Array(keep + (to - from));
    window.set(this.history);
    window.set(input.subarray(from, to), keep);
    let peak = this.peak;
    let samplePeak = this.samplePeak;
    const [p0, p1, p2, p3] = PHASES as [Float64Array, Float64Array, Float64Array, Float64Array];
    for (let n = keep; n < window.length; n++) {
      const x = Math.abs(window[n]!);
      if (x > samplePeak) samplePeak = x;
      // Skip the 48 multiplications when even the loudest sample in reach cannot beat the peak.
      let reach = 0;
      for (let j = 0; j < TAPS_PER_PHASE; j++) {
        const v = Math.abs(window[n - j]!);
        if (v > reach) reach = v;
      }
      if (reach * GAIN_BOUND <= peak) continue;
      let y0 = 0;
      let y1 = 0;
      let y2 = 0;
      let y3 = 0;
      for (let j = 0; j < TAPS_PER_PHASE; j++) {
        const v = window[n - j]!;
        y0 += p0[j]! * v;
        y1 += p1[j]! * v;
        y2 += p2[j]! * v;
        y3 += p3[j]! * v;
      }
      peak = Math.max(peak, Math.abs(y0), Math.abs(y1), Math.abs(y2), Math.abs(y3));
    }
    this.peak = peak;
    this.samplePeak = samplePeak;
    this.history.set(window.subarray(window.length - keep));
  }
}
