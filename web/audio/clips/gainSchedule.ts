/**
 * Gain plans for a clip: fades and breakpoint envelopes as lists of parameter steps (pure data,
 * tested in Node), and the one thin function that writes such a list onto an AudioParam.
 */
import { clamp } from '../math';
import { curveValueAt } from './breakpoints';
import { fadeInGain } from './fadeLaws';
import type { Breakpoint, ClipSound, FadeShape } from './types';
import type { EffectiveFades } from './crossfades';

/** Set a value at a time, or ramp linearly to it by that time. */
export interface ParamStep {
  kind: 'set' | 'ramp';
  time: number;
  value: number;
}

export type FadeDirection = 'in' | 'out';

/** Linear segments that approximate every law but "linear" (which is one ramp). */
export const FADE_SEGMENTS = 24;
/** Highest envelope gain a live clip-gain lane may reach, before the base gain. */
const ENVELOPE_CEILING = 4;

/**
 * The steps of one fade from `start` to `end`, `startOffset` (0..1) of it already elapsed when
 * playback begins: it starts at the curve's value there and reaches the end value at `end`.
 */
export function planFade(
  shape: FadeShape | undefined,
  peak: number,
  start: number,
  end: number,
  direction: FadeDirection,
  startOffset = 0,
): ParamStep[] {
  if (!Number.isFinite(start) || !Number.isFinite(end) || end <= start) return [];
  const s = clamp(startOffset, 0, 1);
  const at = (x: number) => (direction === 'in' ? fadeInGain(shape, x) : fadeInGain(shape, 1 - x)) * peak;
  const steps: ParamStep[] = [{ kind: 'set', time: start, value: at(s) }];
  if ((shape ?? 'linear') === 'linear') return [...steps, { kind: 'ramp', time: end, value: at(1) }];
  const span = 1 - s || 1;
  for (let l = 1; l <= FADE_SEGMENTS; l++) {
    const m = s + ((1 - s) * l) / FADE_SEGMENTS;
    steps.push({ kind: 'ramp', time: start + ((end - start) * (m - s)) / span, value: at(m) });
  }
  return steps;
}

/**
 * Steps of a clip-relative breakpoint list played from context time `now`, the clip starting at
 * `clipStart`: the value at the current position, then each later point up to the first past
 * `until`, stepped or ramped as the segment before it says.
 */
export function planBreakpoints(
  points: readonly Breakpoint[],
  baseGain: number,
  clipStart: number,
  now: number,
  until: number,
): ParamStep[] {
  const sorted = points
    .filter((p) => Number.isFinite(p.time) && Number.isFinite(p.value))
    .sort((a, b) => a.time - b.time)
    .map((p) => ({ ...p, value: clamp(p.value, 0, ENVELOPE_CEILING) * baseGain }));
  const steps: ParamStep[] = [{ kind: 'set', time: now, value: curveValueAt(sorted, now - clipStart) }];
  for (let i = 0; i < sorted.length; i++) {
    const point = sorted[i] as Breakpoint;
    const time = clipStart + point.time;
    if (time <= now) continue;
    if (time > until) break;
    const previous = sorted[i - 1];
    steps.push({ kind: previous?.curve === 'step' ? 'set' : 'ramp', time, value: point.value });
  }
  return steps;
}

/**
 * The whole gain plan of a clip whose start sounds at context time `clipStart`, played from
 * context time `now` (at or after it): its envelope when it has one, else its effective fades
 * around its clip gain, each fade entered part-way when playback starts inside it.
 */
export function planClipGain(clip: ClipSound, fades: EffectiveFades, clipStart: number, now: number): ParamStep[] {
  const clipEnd = clipStart + clip.duration;
  const from = Math.max(now, clipStart);
  if (clip.gainEnvelope?.length) return planBreakpoints(clip.gainEnvelope, clip.volume, clipStart, from, clipEnd);
  const fadeOutStart = clipEnd - fades.fadeOut;
  const steps: ParamStep[] = [];
  const fadeInEnd = clipStart + fades.fadeIn;
  if (from < fadeInEnd) {
    const elapsed = (from - clipStart) / fades.fadeIn;
    steps.push(...planFade(fades.fadeInShape, clip.volume, from, fadeInEnd, 'in', elapsed));
  } else if (from < fadeOutStart) {
    steps.push({ kind: 'set', time: from, value: clip.volume });
  }
  if (fades.fadeOut > 0 && from < clipEnd) {
    const begin = Math.max(from, fadeOutStart);
    const elapsed = (begin - fadeOutStart) / fades.fadeOut;
    steps.push(...planFade(fades.fadeOutShape, clip.volume, begin, clipEnd, 'out', elapsed));
  }
  return steps;
}

/**
 * Writes steps onto a parameter, first cancelling what was scheduled from the first step's time.
 * Reports false when the parameter refuses a call (a value it cannot take, a closed context).
 */
export function applySteps(param: AudioParam, steps: readonly ParamStep[]): boolean {
  const first = steps[0];
  if (!first) return true;
  try {
    param.cancelScheduledValues(first.time);
    for (const step of steps) {
      if (step.kind === 'set') param.setValueAtTime(step.value, step.time);
      else param.linearRampToValueAtTime(step.value, step.time);
    }
    return true;
  } catch {
    return false;
  }
}
