import { clamp } from '../audio/math';

export const DEFAULT_TEMPO_BPM = 120;
export const MIN_TEMPO_BPM = 20;
export const MAX_TEMPO_BPM = 400;

/** Any tempo read from outside becomes a usable one: nonsense gives 120, the rest is clamped. */
export function sanitizeTempo(bpm: unknown): number {
  if (typeof bpm !== 'number' || !Number.isFinite(bpm) || bpm <= 0) return DEFAULT_TEMPO_BPM;
  return clamp(bpm, MIN_TEMPO_BPM, MAX_TEMPO_BPM);
}
