import { isFiniteNumber } from './defaults';
import type { CurvePoint } from './types';

/** Points with finite times, in time order. */
export function sortedCurve(points: readonly CurvePoint[]): CurvePoint[] {
  return points.filter((p) => isFiniteNumber(p.time)).sort((a, b) => a.time - b.time);
}

/** Value of a breakpoint curve (automation lane or clip gain envelope) at time t. */
export function curveValueAt(points: readonly CurvePoint[], t: number): number {
  const sorted = sortedCurve(points);
  const first = sorted[0];
  const last = sorted[sorted.length - 1];
  if (!first || !last) return 0;
  if (sorted.length === 1 || t <= first.time) return first.value;
  if (t >= last.time) return last.value;
  for (let i = 1; i < sorted.length; i++) {
    const p = sorted[i - 1] as CurvePoint;
    const q = sorted[i] as CurvePoint;
    if (t > q.time) continue;
    if (q.time === p.time) return q.value;
    const a = (t - p.time) / (q.time - p.time);
    if (p.curve === 'step') return p.value;
    if (p.curve === 'exponential') return p.value + (q.value - p.value) * a * a;
    return p.value + (q.value - p.value) * a;
  }
  return last.value;
}
