// What the meter panels of spectrum, phase and tuner inserts compute from their analysers' reads.
import { clamp } from '../math.ts';

const LOWEST_HZ = 20;

/** The frequency bin a pixel column reads on a logarithmic axis from 20 Hz to half the sample rate. */
export function spectrumBin(x: number, width: number, sampleRate: number, binCount: number): number {
  const lo = Math.log10(LOWEST_HZ);
  const hi = Math.log10(sampleRate / 2);
  const hz = 10 ** (lo + ((hi - lo) * x) / width);
  return clamp(Math.round((hz / (sampleRate / 2)) * binCount), 0, binCount - 1);
}

/** Correlation of two channels, −1 (out of phase) … +1 (mono); 0 for silence. */
export function correlation(left: Float32Array, right: Float32Array): number {
  let lr = 0;
  let ll = 0;
  let rr = 0;
  const n = Math.min(left.length, right.length);
  for (let i = 0; i < n; i++) {
    const l = left[i]!;
    const r = right[i]!;
    lr += l * r;
    ll += l * l;
    rr += r * r;
  }
  const denominator = Math.sqrt(ll * rr);
  return denominator < 1e-12 ? 0 : clamp(lr / denominator, -1, 1);
}

/** One display frame of the phase needle's ballistics: `smoothing` 0 follows at once, 0.95 is slowest. */
export function smoothCorrelation(shown: number, reading: number, smoothing: number): number {
  return shown + (reading - shown) * (1 - Math.min(Math.max(smoothing, 0), 0.95));
}

const MIN_RMS = 0.01;
const MIN_HZ = 27.5;
const MAX_HZ = 4186;
const THRESHOLD = 0.15;

/**
 * The pitch of a time-domain read in Hz, or null: mean squared difference per lag, normalised by its
 * cumulative mean, the first dip below 0.15 followed downhill (else the lowest value up to 0.5),
 * refined by a parabola through its neighbours.
 */
export function detectPitch(samples: Float32Array, sampleRate: number): number | null {
  const n = samples.length;
  let energy = 0;
  for (const s of samples) energy += s * s;
  if (Math.sqrt(energy / n) < MIN_RMS) return null;
  const minLag = Math.max(2, Math.floor(sampleRate / MAX_HZ));
  const maxLag = Math.min(Math.floor(sampleRate / MIN_HZ), Math.floor(n / 2));
  if (maxLag <= minLag) return null;
  const d = new Float32Array(maxLag + 1);
  let running = 0;
  for (let lag = minLag; lag <= maxLag; lag++) {
    let sum = 0;
    const count = n - lag;
    for (let i = 0; i < count; i++) {
      const diff = samples[i]! - samples[i + lag]!;
      sum += diff * diff;
    }
    const msd = sum / count;
    running += msd;
    d[lag] = lag === minLag ? 1 : (msd * (lag - minLag + 1)) / running;
  }
  let best = -1;
  for (let lag = minLag + 1; lag <= maxLag; lag++) {
    if (d[lag]! < THRESHOLD) {
      best = lag;
      while (best + 1 <= maxLag && d[best + 1]! < d[best]!) best++;
      break;
    }
  }
  if (best < 0) {
    let lowest = minLag;
    for (let lag = minLag; lag <= maxLag; lag++) if (d[lag]! < d[lowest]!) lowest = lag;
    if (d[lowest]! > 0.5) return null;
    best = lowest;
  }
  let refined = best;
  if (best > minLag && best < maxLag) {
    const a = d[best - 1]!;
    const b = d[best]!;
    const c = d[best + 1]!;
    const curvature = a - 2 * b + c;
    if (curvature !== 0) refined = best + clamp((a - c) / (2 * curvature), -1, 1);
  }
  const hz = sampleRate / refined;
  return hz >= MIN_HZ && hz <= MAX_HZ ? hz : null;
}

const NOTE_NAMES = ['C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B'];

export interface TunerReading {
  name: string;
  octave: number;
  /** −50 … +50. */
  cents: number;
}

/** The nearest note to `hz` against the reference A4, and how far off it is in cents. */
export function tunerReading(hz: number, a4: number): TunerReading {
  const exact = 69 + 12 * Math.log2(hz / a4);
  const note = Math.round(exact);
  return {
    name: NOTE_NAMES[((note % 12) + 12) % 12]!,
    octave: Math.floor(note / 12) - 1,
    cents: Math.round((exact - note) * 100),
  };
}
