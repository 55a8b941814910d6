// The mixer's level arithmetic: fader law, pan text, EQ ranges. Shared by the live strips, the
// offline render and the mixer view, so that all three turn the same numbers into the same gains.

import { clamp } from '../math.ts';
import { FLAT_EQ, type EqBand, type EqSettings } from './types.ts';

/** The fader's floor: a volume of 0 (or less) reads −100 dB. */
export const SILENT_FADER_DB = -100;
export const EQ_RANGE_DB = 12;
export const TRIM_RANGE_DB = 24;
/** The studio's double-click value for a fader. */
export const DEFAULT_FADER_VOLUME = 0.8;

/** A linear volume as fader decibels; −100 dB for silence, NaN and negatives. */
export function volumeToDb(volume: number): number {
  return volume > 0 && Number.isFinite(volume) ? 20 * Math.log10(volume) : SILENT_FADER_DB;
}

/** "C" at the centre, else "L" or "R" and the percentage. */
export function panLabel(pan: number): string {
  const p = Number.isFinite(pan) ? clamp(pan, -1, 1) : 0;
  const percent = Math.round(Math.abs(p) * 100);
  if (percent === 0) return 'C';
  return `${p < 0 ? 'L' : 'R'}${percent}`;
}

/** A finite number clamped into a range, else the fallback: what every stored level goes through. */
export function finiteIn(value: unknown, lo: number, hi: number, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) ? clamp(value, lo, hi) : fallback;
}

export function readEq(eq: Partial<Record<EqBand, unknown>> | undefined): EqSettings {
  const band = (name: EqBand) => finiteIn(eq?.[name], -EQ_RANGE_DB, EQ_RANGE_DB, FLAT_EQ[name]);
  return { low: band('low'), mid: band('mid'), high: band('high') };
}
