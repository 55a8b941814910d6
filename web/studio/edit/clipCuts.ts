/**
 * Pure clip edits that change where a clip starts or ends. Everything inside a clip that is
 * measured from its start (gain envelope, comp segments, MIDI notes) moves and is cut with it,
 * and the source offset advances in source seconds, so the pieces play exactly what the whole
 * clip played at the same timeline positions.
 */
import { generateId } from '../ids';
import { curveValueAt, sortedCurve } from '../../audio/clips/breakpoints';
import { fitFadeLengths } from '../../audio/clips/crossfades';
import { STRETCH_LIMITS } from '../../audio/clips/types';
import { clipPlaybackRate } from '../../audio/clips/warp';
import { CLIP_NUMBERS, MIN_CLIP_PIECE_SECONDS, MIN_TRIMMED_CLIP_SECONDS, clampNumber } from '../model/defaults';
import { TempoMap } from '../model/tempoMap';
import type { Clip, CurvePoint, Project } from '../model/types';
import { sanitizeTempo } from '../tempo';

const EPSILON = 1e-9;

/** What clip arithmetic needs from the project: its tempo and tempo map. */
export interface TimeContext {
  bpm: number;
  tempoMap: TempoMap | null;
}

export function timeContext(project: Pick<Project, 'bpm' | 'tempoChanges'>): TimeContext {
  const bpm = sanitizeTempo(project.bpm);
  const tempoMap = project.tempoChanges?.length ? new TempoMap(bpm, project.tempoChanges) : null;
  return { bpm, tempoMap };
}

/** Beats between two timeline times, through the tempo map when the project has one. */
export function beatsBetween(ctx: TimeContext, from: number, to: number): number {
  if (ctx.tempoMap) return ctx.tempoMap.secToBeat(to) - ctx.tempoMap.secToBeat(from);
  return (to - from) / (60 / ctx.bpm);
}

/** The part [from, to] of a clip-relative curve, re-measured from `from`, with its level kept at both ends. */
export function sliceCurve(points: readonly CurvePoint[], from: number, to: number): CurvePoint[] {
  const sorted = sortedCurve(points);
  if (sorted.length === 0) return [];
  const inside = sorted.filter((p) => p.time >= from - EPSILON && p.time <= to + EPSILON);
  const edge = (time: number): CurvePoint => {
    const before = [...sorted].reverse().find((p) => p.time <= time);
    return { time, value: curveValueAt(sorted, time), curve: before?.curve ?? 'linear' };
  };
  const first = inside[0];
  const last = inside[inside.length - 1];
  if (!first || first.time > from + EPSILON) inside.unshift(edge(from));
  if (!last || last.time < to - EPSILON) inside.push(edge(to));
  return inside.map((p) => ({ ...p, time: Math.min(to - from, Math.max(0, p.time - from)) }));
}

/**
 * Moves the clip's start by `startDelta` timeline seconds (positive: later) and gives it the new
 * duration, carrying the source offset and all clip-relative content along.
 */
function reframe(clip: Clip, startDelta: number, duration: number, ctx: TimeContext): Clip {
  const next: Clip = { ...clip, startTime: clip.startTime + startDelta, duration };
  if (Math.abs(startDelta) > EPSILON) {
    const rate = clipPlaybackRate(clip, ctx.bpm);
    next.offset = Math.max(0, (clip.offset ?? 0) + startDelta * rate);
  }
  const from = startDelta;
  const to = startDelta + duration;
  if (clip.gainEnvelope?.length)
    next.gainEnvelope = sliceCurve(clip.gainEnvelope, Math.max(0, from), to).map((p) => ({
      ...p,
      time: p.time + Math.max(0, -from),
    }));
  if (clip.comp) {
    next.comp = clip.comp
      .map((s) => ({ ...s, start: Math.max(s.start, from) - from, end: Math.min(s.end, to) - from }))
      .filter((s) => s.end - s.start > EPSILON);
  }
  if (clip.midiNotes && !clip.loopEnabled) {
    const fromBeat = beatsBetween(ctx, clip.startTime, clip.startTime + from);
    const toBeat = beatsBetween(ctx, clip.startTime, clip.startTime + to);
    const keepsHead = from <= EPSILON;
    const keepsTail = to >= clip.duration - EPSILON;
    next.midiNotes = clip.midiNotes
      .filter((n) => (keepsHead || n.startTime >= fromBeat - EPSILON) && (keepsTail || n.startTime < toBeat - EPSILON))
      .map((n) => (keepsHead && from >= -EPSILON ? n : { ...n, startTime: Math.max(0, n.startTime - fromBeat) }));
  }
  return next;
}

/**
 * The part of a clip between timeline times `from` and `to`, or null when it would be shorter
 * than the smallest piece. Fades stay only at the clip's own edges.
 */
export function cutClip(clip: Clip, from: number, to: number, ctx: TimeContext): Clip | null {
  const end = clip.startTime + clip.duration;
  const start = Math.max(from, clip.startTime);
  const stop = Math.min(to, end);
  if (stop - start < MIN_CLIP_PIECE_SECONDS - EPSILON) return null;
  const piece = reframe(clip, start - clip.startTime, stop - start, ctx);
  const keepsHead = start - clip.startTime <= EPSILON;
  const keepsTail = end - stop <= EPSILON;
  return { ...piece, ...fitFadeLengths(keepsHead ? clip.fadeIn : 0, keepsTail ? clip.fadeOut : 0, piece.duration) };
}

/** Splits at timeline time T; null when T is not inside with both pieces long enough, or the clip is locked. */
export function splitClip(clip: Clip, time: number, ctx: TimeContext): [Clip, Clip] | null {
  const end = clip.startTime + clip.duration;
  if (clip.locked || !(time > clip.startTime && time < end)) return null;
  if (time - clip.startTime < MIN_CLIP_PIECE_SECONDS - EPSILON || end - time < MIN_CLIP_PIECE_SECONDS - EPSILON)
    return null;
  const left = cutClip(clip, clip.startTime, time, ctx);
  const right = cutClip(clip, time, end, ctx);
  if (!left || !right) return null;
  return [left, { ...right, id: generateId('clip'), name: `${clip.name} (R)` }];
}

export type TrimResult = { clip: Clip } | { error: string };

function seconds(value: number): string {
  return String(Math.round(value * 1000) / 1000);
}

/**
 * Moves the clip's start to timeline time T, keeping its end and its audio in place. T is limited
 * to where the source begins, so the offset never goes below 0 and nothing shifts.
 */
export function trimClipStart(clip: Clip, time: number, ctx: TimeContext): TrimResult | null {
  if (clip.locked || !Number.isFinite(time)) return null;
  const end = clip.startTime + clip.duration;
  if (time < 0) return { error: 'Trim would move the clip before 0s on the timeline' };
  if (time >= end) return { error: `Trim would remove the whole clip (end is at ${seconds(end)}s on the timeline)` };
  const rate = clipPlaybackRate(clip, ctx.bpm);
  const offset = clip.offset ?? 0;
  const sourceStart = clip.startTime - offset / rate;
  const target = Math.max(time, sourceStart);
  const delta = target - clip.startTime;
  const duration = Math.max(MIN_TRIMMED_CLIP_SECONDS, clip.duration - delta);
  const next = reframe(clip, delta, duration, ctx);
  next.originalDuration = clip.originalDuration ?? offset + clip.duration * rate;
  return { clip: { ...next, ...fitFadeLengths(clip.fadeIn, clip.fadeOut, duration) } };
}

/** Resize that loops the source when the clip grows past it (by more than 1 ms). */
export function resizeClipWithLoop(clip: Clip, duration: number): Clip {
  if (clip.locked) return clip;
  const sourceLength = clip.originalDuration ?? clip.duration;
  const next = clampNumber(duration, CLIP_NUMBERS.duration);
  return { ...clip, duration: next, loopEnabled: next > sourceLength + 0.001, originalDuration: sourceLength };
}

export type StretchResult = { clip: Clip } | { error: string };

/**
 * Plays the clip's own span of the source `factor` times as long as the source. The span is what
 * the clip plays now (duration ÷ its stretch), never more than the audio after its offset unless
 * it loops, so a trimmed or split clip stretches only its own audio.
 */
export function stretchClip(clip: Clip, factor: number): StretchResult | null {
  if (clip.locked || !Number.isFinite(factor) || factor <= 0) return null;
  if (!clip.audioUrl) return { error: 'Cannot time-stretch — clip has no audio (MIDI-only or empty clip)' };
  const stretch = Math.min(STRETCH_LIMITS.max, Math.max(STRETCH_LIMITS.min, factor));
  const offset = clip.offset ?? 0;
  const current = clip.timeStretch !== undefined && clip.timeStretch > 0 ? clip.timeStretch : 1;
  const played = clip.duration / current;
  const available = clip.originalDuration === undefined ? Infinity : clip.originalDuration - offset;
  const span = clip.loopEnabled ? played : Math.max(0, Math.min(played, available));
  return {
    clip: {
      ...clip,
      timeStretch: stretch,
      duration: clampNumber(span * stretch, CLIP_NUMBERS.duration),
      originalDuration: clip.originalDuration ?? offset + span,
    },
  };
}
