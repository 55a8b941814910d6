/** Breakpoint curves: the evaluation shared by clip gain envelopes and automation lanes. */
import { clamp } from '../math';
import type { Breakpoint, CurveKind } from './types';

/** Points with finite times, in time order. */
export function sortedCurve<P extends Breakpoint>(points: readonly P[]): P[] {
  return points.filter((p) => Number.isFinite(p.time)).sort((a, b) => a.time - b.time);
}

/** Index of the point that starts the segment holding t in sorted points (−1 before the first). */
function segmentIndex(sorted: readonly Breakpoint[], t: number): number {
  let index = -1;
  for (let i = 0; i < sorted.length && (sorted[i] as Breakpoint).time <= t; i++) index = i;
  return index;
}

/** Value of a breakpoint curve at time t. */
export function curveValueAt(points: readonly Breakpoint[], t: number): number {
  const sorted = sortedCurve(points);
  const first = sorted[0];
  const last = sorted[sorted.length - 1];
  if (!first || !last) return 0;
  if (sorted.length === 1 || t <= first.time) return first.value;
  if (t >= last.time) return last.value;
  for (let i = 1; i < sorted.length; i++) {
    const p = sorted[i - 1] as Breakpoint;
    const q = sorted[i] as Breakpoint;
    if (t > q.time) continue;
    if (q.time === p.time) return q.value;
    const a = (t - p.time) / (q.time - p.time);
    if (p.curve === 'step') return p.value;
    if (p.curve === 'exponential') return p.value + (q.value - p.value) * a * a;
    return p.value + (q.value - p.value) * a;
  }
  return last.value;
}

/** The curve of the segment holding t: "linear" before the first point, past the last, or with fewer than two. */
export function segmentCurveAt(points: readonly Breakpoint[], t: number): CurveKind {
  const sorted = sortedCurve(points);
  if (sorted.length < 2) return 'linear';
  const i = segmentIndex(sorted, t);
  if (i < 0 || i >= sorted.length - 1) return 'linear';
  return (sorted[i] as Breakpoint).curve ?? 'linear';
}

/** A lane value inside [min, max]; a non-finite one gives the middle of the lane. */
export function clampLaneValue(value: number, lane: { min: number; max: number }): number {
  if (!Number.isFinite(value)) return (lane.min + lane.max) / 2;
  return clamp(value, lane.min, lane.max);
}
