// Arithmetic shared by every layer of the interface, the audio worklets included (they bundle it).

/**
 * Clamps into lo..hi; a NaN gives the lower bound, and swapped bounds are put in order. Allocation-free,
 * so worklet processors can call it per sample.
 */
export function clamp(x: number, lo: number, hi: number): number {
  const min = lo <= hi ? lo : hi;
  const max = lo <= hi ? hi : lo;
  if (Number.isNaN(x)) return min;
  return Math.min(max, Math.max(min, x));
}
