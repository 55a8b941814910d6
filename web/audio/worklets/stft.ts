// Short-time Fourier machinery shared by the pitch shifter and the spectral gate: an in-place
// radix-2 FFT and a per-channel streaming analysis / overlap-add resynthesis.

/** In-place complex FFT of power-of-two length; `inverse` also scales by 1/N. */
export function fft(re: Float64Array, im: Float64Array, inverse: boolean): void {
  const n = re.length;
  for (let i = 1, j = 0; i < n; i++) {
    let bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) {
      const r = re[i]!;
      re[i] = re[j]!;
      re[j] = r;
      const m = im[i]!;
      im[i] = im[j]!;
      im[j] = m;
    }
  }
  const sign = inverse ? 1 : -1;
  for (let size = 2; size <= n; size <<= 1) {
    const half = size >> 1;
    const step = (sign * 2 * Math.PI) / size;
    const wr = Math.cos(step);
    const wi = Math.sin(step);
    for (let start = 0; start < n; start += size) {
      let cr = 1;
      let ci = 0;
      for (let k = 0; k < half; k++) {
        const a = start + k;
        const b = a + half;
        const tr = re[b]! * cr - im[b]! * ci;
        const ti = re[b]! * ci + im[b]! * cr;
        re[b] = re[a]! - tr;
        im[b] = im[a]! - ti;
        re[a] = re[a]! + tr;
        im[a] = im[a]! + ti;
        const next = cr * wr - ci * wi;
        ci = cr * wi + ci * wr;
        cr = next;
      }
    }
  }
  if (inverse) {
    for (let i = 0; i < n; i++) {
      re[i] = re[i]! / n;
      im[i] = im[i]! / n;
    }
  }
}

/** Periodic Hann window scaled by 1/√1.5, so analysis × synthesis windows overlap-add to one at 75 % overlap. */
export function normalisedHann(size: number): Float64Array {
  const w = new Float64Array(size);
  for (let i = 0; i < size; i++) w[i] = (0.5 - 0.5 * Math.cos((2 * Math.PI * i) / size)) / Math.sqrt(1.5);
  return w;
}

/** Mirrors bins 1..N/2−1 into N/2+1..N−1 as complex conjugates, so the inverse transform is real. */
export function mirrorSpectrum(re: Float64Array, im: Float64Array): void {
  const n = re.length;
  for (let k = 1; k < n / 2; k++) {
    re[n - k] = re[k]!;
    im[n - k] = -im[k]!;
  }
}

/**
 * One channel of streaming STFT processing. Input is appended block by block; whenever a full frame
 * is pending it is windowed, transformed, handed to `shape`, transformed back and overlap-added into
 * the output ring one frame length ahead, so the output lags the input by exactly the frame length.
 */
export class StftChannel {
  readonly re: Float64Array;
  readonly im: Float64Array;
  private readonly input: Float32Array;
  private readonly output: Float32Array;
  private inputWrite = 0;
  private pending = 0;
  private outputRead = 0;
  private outputWrite: number;

  constructor(
    private readonly size: number,
    private readonly hop: number,
    ringSize: number,
    private readonly window: Float64Array,
    private readonly shape: (re: Float64Array, im: Float64Array) => void,
  ) {
    this.re = new Float64Array(size);
    this.im = new Float64Array(size);
    this.input = new Float32Array(ringSize);
    this.output = new Float32Array(ringSize);
    this.outputWrite = size;
  }

  process(x: Float32Array, y: Float32Array): void {
    const ring = this.input.length;
    for (let i = 0; i < x.length; i++) {
      this.input[this.inputWrite] = x[i]!;
      this.inputWrite = (this.inputWrite + 1) % ring;
    }
    this.pending += x.length;
    while (this.pending >= this.size) {
      this.frame((this.inputWrite - this.pending + ring) % ring);
      this.pending -= this.hop;
    }
    for (let i = 0; i < y.length; i++) {
      y[i] = this.output[this.outputRead]!;
      this.output[this.outputRead] = 0;
      this.outputRead = (this.outputRead + 1) % ring;
    }
  }

  private frame(start: number): void {
    const { re, im, window, size } = this;
    const ring = this.input.length;
    for (let i = 0; i < size; i++) {
      re[i] = this.input[(start + i) % ring]! * window[i]!;
      im[i] = 0;
    }
    fft(re, im, false);
    this.shape(re, im);
    fft(re, im, true);
    for (let i = 0; i < size; i++) {
      const at = (this.outputWrite + i) % ring;
      this.output[at] = this.output[at]! + re[i]! * window[i]!;
    }
    this.outputWrite = (this.outputWrite + this.hop) % ring;
  }
}
