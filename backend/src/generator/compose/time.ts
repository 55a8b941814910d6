import type { SongPlan } from '../plan.js';

/** Seconds at which the `step`-th eighth note of a bar starting at `barStart` falls, with the style's swing. */
export function eighthAt(plan: SongPlan, barStart: number, step: number): number {
  const swing = step % 2 === 1 ? plan.style.swing * plan.beatSeconds * 0.5 : 0;
  return barStart + step * plan.beatSeconds * 0.5 + swing;
}
