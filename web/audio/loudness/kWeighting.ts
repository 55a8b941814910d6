// ITU-R BS.1770-4 K-weighting: a high shelf (the head's acoustic effect) followed by a high pass (the
// revised low-frequency B-curve), both designed for any sample rate from their analogue prototypes
// so that 44.1, 48 and 96 kHz measure alike.

/** Normalised biquad coefficients (a0 = 1). */
export interface Biquad {
  b0: number;
  b1: number;
  b2: number;
  a1: number;
  a2: number;
}

const SHELF_HZ = 1681.974450955533;
const SHELF_GAIN_DB = 3.999843853973347;
const SHELF_Q = 0.7071752369554196;
const HIGH_PASS_HZ = 38.13547087602444;
const HIGH_PASS_Q = 0.5003270373238773;

export function kWeightingShelf(sampleRate: number): Biquad {
  const k = Math.tan((Math.PI * SHELF_HZ) / sampleRate);
  const vh = 10 ** (SHELF_GAIN_DB / 20);
  const vb = vh ** 0.4996667741545416;
  const a0 = 1 + k / SHELF_Q + k * k;
  return {
    b0: (vh + (vb * k) / SHELF_Q + k * k) / a0,
    b1: (2 * (k * k - vh)) / a0,
    b2: (vh - (vb * k) / SHELF_Q + k * k) / a0,
    a1: (2 * (k * k - 1)) / a0,
    a2: (1 - k / SHELF_Q + k * k) / a0,
  };
}

export function kWeightingHighPass(sampleRate: number): Biquad {
  const k = Math.tan((Math.PI * HIGH_PASS_HZ) / sampleRate);
  const a0 = 1 + k / HIGH_PASS_Q + k * k;
  return { b0: 1, b1: -2, b2: 1, a1: (2 * (k * k - 1)) / a0, a2: (1 - k / HIGH_PASS_Q + k * k) / a0 };
}

/**
 * One channel's K-weighting filter, direct form I, keeping its state between blocks so that a live
 * meter fed in pieces measures exactly what one pass over the whole signal does.
 */
export class KWeightingFilter {
  private readonly shelf: Biquad;
  private readonly highPass: Biquad;
  // Direct-form-I memories: shelf input x1, x2 and output y1, y2 (the high pass's input), then its own.
  private sx1 = 0;
  private sx2 = 0;
  private sy1 = 0;
  private sy2 = 0;
  private hy1 = 0;
  private hy2 = 0;

  constructor(sampleRate: number) {
    this.shelf = kWeightingShelf(sampleRate);
    this.highPass = kWeightingHighPass(sampleRate);
  }

  /**
   * Filters `input[from, to)` and returns the sum of squares of the weighted samples, the only thing a
   * loudness measurement needs from them; nothing is allocated.
   */
  sumOfSquares(input: Float32Array, from: number, to: number): number {
    const { b0, b1, b2, a1, a2 } = this.shelf;
    const h = this.highPass;
    let { sx1, sx2, sy1, sy2, hy1, hy2 } = this;
    let sum = 0;
    for (let i = from; i < to; i++) {
      const x = input[i]!;
      const s = b0 * x + b1 * sx1 + b2 * sx2 - a1 * sy1 - a2 * sy2;
      // The high pass's numerator is 1, −2, 1 on the shelf's outputs.
      const y = s - 2 * sy1 + sy2 - h.a1 * hy1 - h.a2 * hy2;
      sx2 = sx1;
      sx1 = x;
      sy2 = sy1;
      sy1 = s;
      hy2 = hy1;
      hy1 = y;
      sum += y * y;
    }
    Object.assign(this, { sx1, sx2, sy1, sy2, hy1, hy2 });
    return sum;
  }
}
