/** The arithmetic of parameter controls (knobs, sliders, meters), apart from drawing. */

export interface ParameterRange {
  min: number;
  max: number;
  /** The smallest change; values snap to it. */
  step: number;
}

export function clampToRange(value: number, { min, max, step }: ParameterRange): number {
  const snapped = min + Math.round((value - min) / step) * step;
  // Snapping by a step that does not divide the range can pass max; rounding noise is cut too.
  return Math.min(max, Math.max(min, Number(snapped.toPrecision(12))));
}

/** The position of `value` within the range, from 0 to 1. */
export function fractionOf(value: number, { min, max }: ParameterRange): number {
  return max === min ? 0 : Math.min(1, Math.max(0, (value - min) / (max - min)));
}

/** Keys a focused knob or slider answers, as the ARIA slider pattern asks; null for other keys. */
export function valueForKey(key: string, value: number, range: ParameterRange): number | null {
  const coarse = Math.max(range.step, (range.max - range.min) / 10);
  switch (key) {
    case 'ArrowUp':
    case 'ArrowRight':
      return clampToRange(value + range.step, range);
    case 'ArrowDown':
    case 'ArrowLeft':
      return clampToRange(value - range.step, range);
    case 'PageUp':
      return clampToRange(value + coarse, range);
    case 'PageDown':
      return clampToRange(value - coarse, range);
    case 'Home':
      return range.min;
    case 'End':
      return range.max;
    default:
      return null;
  }
}

/** A vertical drag of `deltaPixels` (up is negative) across `travelPixels` sweeps the whole range. */
export function valueForDrag(startValue: number, deltaPixels: number, travelPixels: number, range: ParameterRange) {
  return clampToRange(startValue - (deltaPixels / travelPixels) * (range.max - range.min), range);
}

/** Where a level in decibels sits on a meter from `floorDb` (empty) to `ceilingDb` (full). */
export function meterFraction(levelDb: number, floorDb = -60, ceilingDb = 6): number {
  if (!Number.isFinite(levelDb)) return 0;
  return fractionOf(levelDb, { min: floorDb, max: ceilingDb, step: 1 });
}
