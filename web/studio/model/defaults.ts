/** The one table of defaults, limits and clamps of the project records, read by code and tests. */

import { clamp } from '../../audio/math';

export const MAX_TRACKS = 32;
export const UNDO_LIMIT = 30;
/** Smallest piece a split, crop or range delete leaves. */
export const MIN_CLIP_PIECE_SECONDS = 0.05;
/** Shortest clip a head trim leaves. */
export const MIN_TRIMMED_CLIP_SECONDS = 0.1;
/** Tolerance of the project-wide range edits. */
export const RANGE_TOLERANCE_SECONDS = 1e-6;

export interface NumberRule {
  fallback: number;
  min: number;
  max: number;
}

export const CLIP_NUMBERS = {
  startTime: { fallback: 0, min: 0, max: 86400 },
  duration: { fallback: 4, min: 0.001, max: 86400 },
  volume: { fallback: 1, min: 0, max: 4 },
  fadeIn: { fallback: 0, min: 0, max: 86400 },
  fadeOut: { fallback: 0, min: 0, max: 86400 },
} satisfies Record<string, NumberRule>;

export const TRACK_NUMBERS = {
  volume: { fallback: 0.8, min: 0, max: 4 },
  pan: { fallback: 0, min: -1, max: 1 },
} satisfies Record<string, NumberRule>;

export const PROJECT_DEFAULTS = {
  name: 'Untitled Project',
  bpm: 120,
  timeSignature: [4, 4] as [number, number],
  length: 240,
  masterVolume: 0.8,
  version: 1,
  snapGrid: '1/16',
  sessionQuantize: '1bar',
};

export const TRACK_NAME_DEFAULT = 'Track';
export const CLIP_NAME_DEFAULT = 'Clip';

/** Track colours, chosen by track index modulo 18. */
export const TRACK_PALETTE = [
  '#60A5FA',
  '#F87171',
  '#34D399',
  '#FBBF24',
  '#A78BFA',
  '#F472B6',
  '#22D3EE',
  '#FB923C',
  '#2DD4BF',
  '#C084FC',
  '#818CF8',
  '#E879F9',
  '#38BDF8',
  '#A3E635',
  '#F43F5E',
  '#8B5CF6',
  '#5EEAD4',
  '#FACC15',
] as const;

export const LANE_COLORS = { volume: '#3b82f6', pan: '#f59e0b', onDemand: '#22d3ee' };
export const MARKER_COLOR = '#3b82f6';
export const TRACK_GROUP_COLOR = '#64748b';
export const CUE_MIX_COLOR = '#0ea5e9';

/** Colours and name words of the tracks the add menu creates. */
export const TRACK_KIND_STYLE = {
  bus: { word: 'Bus', color: '#8b5cf6' },
  vca: { word: 'VCA', color: '#a855f7' },
  folder: { word: 'Group', color: '#eab308' },
} as const;

export function isFiniteNumber(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

/** A finite number clamped into the rule's range; anything else becomes the rule's fallback. */
export function clampNumber(value: unknown, rule: NumberRule): number {
  if (!isFiniteNumber(value)) return rule.fallback;
  return clamp(value, rule.min, rule.max);
}

/** The palette colour of a track index; a non-finite index gives the first colour. */
export function paletteColor(index: number): string {
  if (!Number.isFinite(index)) return TRACK_PALETTE[0];
  const n = TRACK_PALETTE.length;
  return TRACK_PALETTE[((Math.trunc(index) % n) + n) % n] as string;
}
