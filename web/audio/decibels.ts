/** Floor used when converting silence to decibels, so that 0 gain reads −120 dB, not −∞. */
export const DEFAULT_GAIN_FLOOR = 1e-6;

export function dbToGain(db: number): number {
  return 10 ** (db / 20);
}

export function gainToDb(gain: number, floor = DEFAULT_GAIN_FLOOR): number {
  return 20 * Math.log10(Math.max(floor, gain));
}
