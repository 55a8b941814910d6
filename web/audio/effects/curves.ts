// Waveshaper transfer curves. Each maps the input range −1..1 onto the curve's points.

import { clamp } from '../math.ts';

const POINTS = 8192;

function shape(points: number, f: (x: number) => number): Float32Array {
  return Float32Array.from({ length: points }, (_, i) => f((2 * i) / (points - 1) - 1));
}

/** Distortion: soft clip (0), hard clip (1), asymmetric fuzz (2) or foldback (3); normalised to peak 1. */
export function distortionCurve(drive: number, mode: number): Float32Array {
  const gain = 1 + 29 * drive;
  const curve = shape(POINTS, (x) => {
    let u = x * gain;
    if (mode === 1) return clamp(u, -1, 1);
    if (mode === 2) return u >= 0 ? Math.tanh(1.6 * u) : Math.tanh(0.7 * u);
    if (mode === 3) {
      while (Math.abs(u) > 1) u = Math.sign(u) * (2 - Math.abs(u));
      return u;
    }
    return Math.tanh(u);
  });
  let peak = 0;
  for (const v of curve) peak = Math.max(peak, Math.abs(v));
  if (peak > 1e-6) for (let i = 0; i < curve.length; i++) curve[i] = curve[i]! / peak;
  return curve;
}

/** Saturation: tape (symmetric tanh) or tube (biased, so even harmonics appear, with zero kept at zero). */
export function saturationCurve(drive: number, tube: boolean): Float32Array {
  const denominator = Math.tanh(drive) || 1;
  return shape(POINTS, (y) =>
    tube ? (Math.tanh(drive * (y + 0.12)) - Math.tanh(0.12 * drive)) / denominator : Math.tanh(drive * y) / denominator,
  );
}

/** Bit-depth reduction: a 65536-step staircase quantising to 2^bits levels per unit. */
export function bitcrushCurve(bits: number): Float32Array {
  const steps = 2 ** bits;
  return shape(65536, (x) => Math.round(x * steps) / steps);
}

/** Amp simulator preamp: tanh on the positive side, a softer 0.9·tanh(0.8x) below. */
export function ampCurve(gain: number): Float32Array {
  return shape(POINTS, (x) => {
    const b = x * gain;
    return b >= 0 ? Math.tanh(b) : 0.9 * Math.tanh(0.8 * b);
  });
}
