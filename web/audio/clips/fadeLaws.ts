/**
 * The one table of fade laws. Playback, offline render and the destructive editors all read it,
 * so a shape sounds the same wherever it is applied.
 */
import { clamp } from '../math';
import type { FadeShape } from './types';

export interface FadeLaw {
  /** Fade-in gain at fraction t (0..1) of the fade, as playback and render apply it. */
  gain(t: number): number;
  /**
   * The destructive editors' member of the family, bent by a tension 0..1. Laws without one use
   * `gain` there too: "equal-power" stays sin(πt/2), the same curve as in playback.
   */
  tensioned?(t: number, tension: number): number;
}

const bend = (tension: number) => 2 + 6 * tension;

export const FADE_LAWS: Readonly<Record<FadeShape, FadeLaw>> = {
  linear: { gain: (t) => t },
  'equal-power': { gain: (t) => Math.sin((t * Math.PI) / 2) },
  exponential: {
    gain: (t) => t * t,
    tensioned: (t, r) => Math.expm1(bend(r) * t) / Math.expm1(bend(r)),
  },
  logarithmic: {
    gain: (t) => Math.sqrt(t),
    tensioned: (t, r) => Math.log1p(Math.expm1(bend(r)) * t) / bend(r),
  },
  's-curve': {
    gain: (t) => t * t * (3 - 2 * t),
    tensioned: (t, r) => t * (1 - r) + r * (0.5 - 0.5 * Math.cos(Math.PI * t)),
  },
};

export const FADE_SHAPES = Object.keys(FADE_LAWS) as FadeShape[];

/** The law of a shape; anything unknown fades linearly. */
export function fadeLaw(shape: unknown): FadeLaw {
  return typeof shape === 'string' && Object.hasOwn(FADE_LAWS, shape)
    ? FADE_LAWS[shape as FadeShape]
    : FADE_LAWS.linear;
}

/** Fade-in gain of a shape at fraction t, clamped to 0..1. */
export function fadeInGain(shape: unknown, t: number): number {
  return fadeLaw(shape).gain(clamp(t, 0, 1));
}

/** Fade-out gain at fraction t: the fade-in read backwards. */
export function fadeOutGain(shape: unknown, t: number): number {
  return fadeInGain(shape, 1 - clamp(t, 0, 1));
}
