/** The clip fields that decide how a clip sounds; the project's clip record carries them. */

/** Semitones a clip may be shifted, either way. */
export const PITCH_LIMIT_SEMITONES = 24;
/** Time-stretch factors and playback rates a clip may take. */
export const STRETCH_LIMITS = { min: 0.1, max: 4 };

export type FadeShape = 'linear' | 'exponential' | 'logarithmic' | 's-curve' | 'equal-power';
export type CurveKind = 'linear' | 'step' | 'exponential';
export const WARP_MODES = ['off', 'beats', 'tones', 'texture', 'complex', 'complex-pro', 'repitch'] as const;
export type WarpMode = (typeof WARP_MODES)[number];

/** A breakpoint of a gain envelope or automation lane; `curve` shapes the segment it starts. */
export interface Breakpoint {
  time: number;
  value: number;
  curve?: CurveKind;
}

export interface ClipSound {
  id: string;
  startTime: number;
  duration: number;
  /** Source seconds where playback starts. */
  offset?: number;
  audioUrl?: string;
  volume: number;
  fadeIn: number;
  fadeOut: number;
  fadeInShape?: FadeShape;
  fadeOutShape?: FadeShape;
  /** Times from the clip start; when non-empty it replaces the fades. */
  gainEnvelope?: Breakpoint[];
  muted: boolean;
  reversed?: boolean;
  pitchShift?: number;
  timeStretch?: number;
  warpMode?: WarpMode;
  originalBpm?: number;
  loopStart?: number;
  loopEnd?: number;
  originalDuration?: number;
}
