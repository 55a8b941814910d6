/**
 * Edits of how a clip sounds: fades, clip gain and its envelope, pitch, reverse, warp markers and
 * transients. Each refuses a missing or locked clip with the user's text and leaves the project as it was.
 */
import { sortedCurve } from '../../audio/clips/breakpoints';
import { fitFadeLengths } from '../../audio/clips/crossfades';
import { PITCH_LIMIT_SEMITONES } from '../../audio/clips/types';
import { generateId } from '../ids';
import { CLIP_NUMBERS, clampNumber, isFiniteNumber } from '../model/defaults';
import type { Clip, CurveKind, CurvePoint, FadeShape, Project, Transient, WarpMarker } from '../model/types';
import { findClip, replaceClip, type ClipRef } from './clips';
import { nothing, refuse, type Edit, type Outcome } from './outcome';

/** Highest gain-envelope value (× the clip gain). */
export const ENVELOPE_MAX = 2;
const CURVES: readonly CurveKind[] = ['linear', 'step', 'exponential'];

const seconds = (value: number) => String(Math.round(value * 1000) / 1000);

/**
 * An edit of one unlocked clip: `change` returns the new clip, or an error text that refuses the
 * edit. `extra` adds the notice and report of the finished edit.
 */
function editClip(
  project: Project,
  ref: ClipRef,
  description: string,
  change: (clip: Clip) => Clip | string,
  extra?: (before: Clip, after: Clip) => Pick<Edit, 'notice' | 'report'>,
): Outcome {
  const clip = findClip(project, ref);
  if (!clip) return refuse(`Clip "${ref.clipId}" not found`);
  if (clip.locked) return refuse(`Clip "${clip.name}" is locked`);
  const next = change(clip);
  if (typeof next === 'string') return refuse(next);
  const outcome = replaceClip(project, ref, description, () => next);
  return 'recipe' in outcome && extra ? { ...outcome, ...extra(clip, next) } : outcome;
}

function needsAudio(operation: string, clip: Clip): string | null {
  return clip.audioUrl ? null : `Cannot ${operation} — clip has no audio (MIDI-only or empty clip)`;
}

export interface FadeFields {
  fadeIn?: number;
  fadeOut?: number;
  fadeInShape?: FadeShape;
  fadeOutShape?: FadeShape;
}

/** Fade lengths are fitted into the clip (both scaled down together when they overlap); shapes are written as given. */
export function setClipFades(project: Project, ref: ClipRef, fields: FadeFields): Outcome {
  const { fadeIn, fadeOut, fadeInShape, fadeOutShape } = fields;
  if ([fadeIn, fadeOut, fadeInShape, fadeOutShape].every((v) => v === undefined))
    return refuse('setClipFades requires at least one of fadeIn / fadeOut / fadeInShape / fadeOutShape');
  if ([fadeIn, fadeOut].some((v) => v !== undefined && !(isFiniteNumber(v) && v >= 0)))
    return refuse('Fade lengths must be non-negative finite seconds');
  return editClip(
    project,
    ref,
    'Set fades',
    (clip) => ({
      ...clip,
      ...fitFadeLengths(fadeIn ?? clip.fadeIn, fadeOut ?? clip.fadeOut, clip.duration),
      ...(fadeInShape && { fadeInShape }),
      ...(fadeOutShape && { fadeOutShape }),
    }),
    (_, after) => ({
      report: `Set fades on "${after.name}" (in ${seconds(after.fadeIn)}s / out ${seconds(after.fadeOut)}s)`,
    }),
  );
}

export function setClipGain(project: Project, ref: ClipRef, volume: number): Outcome {
  if (!isFiniteNumber(volume)) return nothing;
  return editClip(project, ref, 'Set clip gain', (clip) => ({
    ...clip,
    volume: clampNumber(volume, CLIP_NUMBERS.volume),
  }));
}

export function normaliseClipGain(project: Project, ref: ClipRef): Outcome {
  return editClip(
    project,
    ref,
    'Normalize clip gain',
    (clip) => ({ ...clip, volume: 1 }),
    (before) => ({
      notice: { kind: 'success', title: 'Clip gain normalized' },
      report: `Normalized "${before.name}" gain to unity (was ${before.volume})`,
    }),
  );
}

type EnvelopeCheck = { points: CurvePoint[] } | { error: string };

/** Reads envelope points measured from the clip start, naming the first bad one by its index. */
export function readEnvelope(points: unknown, duration: number): EnvelopeCheck {
  if (!Array.isArray(points)) return { error: 'points must be an array' };
  if (!isFiniteNumber(duration) || duration <= 0) return { error: 'Clip duration is unknown' };
  const read: CurvePoint[] = [];
  for (const [i, point] of points.entries()) {
    const { time, value, curve } = (point ?? {}) as Partial<CurvePoint>;
    if (!isFiniteNumber(time) || time < 0 || time > duration)
      return {
        error: `points[${i}].time must be within 0–${seconds(duration)}s, measured from the clip start (not the source or timeline)`,
      };
    if (!isFiniteNumber(value) || value < 0 || value > ENVELOPE_MAX)
      return { error: `points[${i}].value must be within 0–${ENVELOPE_MAX}` };
    read.push({ time, value, curve: curve && CURVES.includes(curve) ? curve : 'linear' });
  }
  return { points: read };
}

/** Sets the gain envelope (replacing the fades while it has points), or adds points to it. */
export function setGainEnvelope(project: Project, ref: ClipRef, points: unknown, replace = true): Outcome {
  return editClip(project, ref, 'Set gain envelope', (clip) => {
    const given = readEnvelope(points, clip.duration);
    if ('error' in given) return given.error;
    const merged = sortedCurve([...(replace ? [] : (clip.gainEnvelope ?? [])), ...given.points]);
    const checked = readEnvelope(merged, clip.duration);
    if ('error' in checked) return `Existing envelope is invalid; replace it. ${checked.error}`;
    return { ...clip, gainEnvelope: checked.points };
  });
}

export function pitchShiftClip(project: Project, ref: ClipRef, semitones: number): Outcome {
  if (!isFiniteNumber(semitones)) return nothing;
  const pitchShift = Math.min(PITCH_LIMIT_SEMITONES, Math.max(-PITCH_LIMIT_SEMITONES, semitones));
  return editClip(
    project,
    ref,
    'Pitch-shift clip',
    (clip) => needsAudio('pitch-shift', clip) ?? { ...clip, pitchShift },
  );
}

export function reverseClip(project: Project, ref: ClipRef): Outcome {
  return editClip(
    project,
    ref,
    'Reverse clip',
    (clip) => needsAudio('reverse', clip) ?? { ...clip, reversed: !clip.reversed },
  );
}

export function setWarpMarkers(
  project: Project,
  ref: ClipRef,
  markers: readonly Omit<WarpMarker, 'id'>[],
  replace = true,
): Outcome {
  return editClip(
    project,
    ref,
    'Set warp markers',
    (clip) => {
      const fresh = markers.map((m) => ({
        id: generateId('warp'),
        sourceTime: m.sourceTime,
        targetTime: m.targetTime,
        pinned: m.pinned ?? false,
      }));
      const warpMarkers = [...(replace ? [] : (clip.warpMarkers ?? [])), ...fresh].sort(
        (a, b) => a.sourceTime - b.sourceTime,
      );
      return { ...clip, warpMarkers };
    },
    (before) => ({
      report: `Set ${markers.length} warp markers on "${before.name}"${
        (before.warpMode ?? 'off') === 'off' ? '; warpMode is "off", so they have no effect yet' : ''
      }`,
    }),
  );
}

export function setTransients(
  project: Project,
  ref: ClipRef,
  transients: readonly Transient[],
  replace = true,
): Outcome {
  return editClip(project, ref, 'Set transients', (clip) => {
    const fresh = transients.map((t) => ({ time: t.time, strength: t.strength, locked: t.locked ?? false }));
    return {
      ...clip,
      transients: [...(replace ? [] : (clip.transients ?? [])), ...fresh].sort((a, b) => a.time - b.time),
    };
  });
}
