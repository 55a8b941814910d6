/** Tempo warp and playback rate: how fast a clip reads its source, and the warp stretch of a buffer. */
import { clamp } from '../math';
import type { PcmBuffer } from './pcm';
import { STRETCH_LIMITS, type ClipSound, type WarpMode } from './types';

/** Modes that follow the tempo by playback rate, so pitch follows speed. */
const RATE_MODES: ReadonlySet<WarpMode> = new Set(['beats', 'repitch']);
/** Modes that follow the tempo by stretching the buffer with its pitch kept. */
const BUFFER_MODES: ReadonlySet<WarpMode> = new Set(['tones', 'texture', 'complex', 'complex-pro']);

const positive = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value) && value > 0;

/** Project tempo over the source's tempo while a warp mode is on; 1 otherwise. */
export function warpRatio(originalBpm: number | undefined, projectBpm: number, mode: WarpMode | undefined): number {
  if (!mode || mode === 'off' || !positive(originalBpm) || !positive(projectBpm)) return 1;
  return projectBpm / originalBpm;
}

export function warpsBuffer(mode: WarpMode | undefined): boolean {
  return mode !== undefined && BUFFER_MODES.has(mode);
}

/** A ratio the warp stretch acts on: positive, finite and not within 10⁻⁴ of 1. */
export function warpApplies(ratio: number): boolean {
  return positive(ratio) && Math.abs(ratio - 1) >= 1e-4;
}

/**
 * Source seconds played per timeline second: 1/`timeStretch`, times the warp ratio for the
 * rate-based modes, clamped to 0.1–4. Offsets count source seconds, so every cut of a clip
 * advances its offset by timeline seconds × this rate and the audio plays on seamlessly.
 */
export function clipPlaybackRate(
  clip: Pick<ClipSound, 'timeStretch' | 'warpMode' | 'originalBpm'>,
  projectBpm: number,
): number {
  let rate = positive(clip.timeStretch) ? 1 / clip.timeStretch : 1;
  if (clip.warpMode && RATE_MODES.has(clip.warpMode)) rate *= warpRatio(clip.originalBpm, projectBpm, clip.warpMode);
  return rate === 1 ? 1 : clamp(rate, STRETCH_LIMITS.min, STRETCH_LIMITS.max);
}

type TimeFields = Pick<ClipSound, 'offset' | 'loopStart' | 'loopEnd' | 'originalDuration'>;

/** The clip's source-time fields multiplied by f (a buffer stretched f times as long). */
export function scaleClipTimes<C extends TimeFields>(clip: C, factor: number): C {
  if (!positive(factor) || factor === 1) return clip;
  const scaled = { ...clip };
  for (const key of ['offset', 'loopStart', 'loopEnd', 'originalDuration'] as const) {
    const value = clip[key];
    if (typeof value === 'number') scaled[key] = value * factor;
  }
  return scaled;
}

/** Semitones that undo the pitch rise of reading a buffer `ratio` times faster. */
export function warpCompensation(ratio: number): number {
  return -12 * Math.log2(ratio);
}

/** Reads `source` at `ratio` × speed by linear interpolation: output sample m is source position m·ratio. */
export function resampleLinear(source: Float32Array, ratio: number): Float32Array {
  const out = new Float32Array(Math.floor(source.length / ratio));
  for (let m = 0; m < out.length; m++) {
    const x = m * ratio;
    const i = Math.floor(x);
    const a = source[i] ?? 0;
    const b = source[i + 1] ?? a;
    out[m] = a + (b - a) * (x - i);
  }
  return out;
}

/**
 * "complex-pro": scales each output sample towards the source's level around the matching source
 * position (short sliding windows), by 0.5 + 0.5·F with F limited to 0.5..2.
 */
export function matchLevel(source: Float32Array, output: Float32Array, ratio: number, sampleRate: number): void {
  const half = Math.max(32, Math.floor(0.012 * sampleRate)) / 2;
  const energy = (signal: Float32Array) => {
    const sums = new Float64Array(signal.length + 1);
    for (let i = 0; i < signal.length; i++) sums[i + 1] = (sums[i] as number) + (signal[i] as number) ** 2;
    return (centre: number) => {
      const lo = clamp(Math.floor(centre - half), 0, signal.length);
      const hi = clamp(Math.floor(centre + half), 0, signal.length);
      return (sums[hi] as number) - (sums[lo] as number);
    };
  };
  const sourceEnergy = energy(source);
  const outputEnergy = energy(output);
  for (let m = 0; m < output.length; m++) {
    const out = outputEnergy(m);
    if (out <= 1e-6) continue;
    const factor = clamp(Math.sqrt(Math.abs(sourceEnergy(Math.floor(m * ratio))) / Math.abs(out)), 0.5, 2);
    output[m] = clamp((output[m] as number) * (0.5 + 0.5 * factor), -1, 1);
  }
}

/**
 * The second half of a warp stretch: a buffer already pitch-shifted by `warpCompensation(ratio)`
 * read `ratio` times faster, so it lasts length/ratio at the source's pitch.
 */
export function finishWarp(source: PcmBuffer, shifted: PcmBuffer, ratio: number, mode: WarpMode): PcmBuffer {
  const channels = shifted.channels.map((channel, c) => {
    const out = resampleLinear(channel, ratio);
    const original = source.channels[c];
    if (mode === 'complex-pro' && original) matchLevel(original, out, ratio, source.sampleRate);
    return out;
  });
  return { sampleRate: shifted.sampleRate, channels };
}
