/** Clip edits on the project, each one labelled user intent. */
import { generateId } from '../ids';
import { CLIP_NUMBERS, clampNumber } from '../model/defaults';
import { createClip } from '../model/factories';
import type { Clip, Project, Track } from '../model/types';
import { cutClip, resizeClipWithLoop, splitClip, stretchClip, timeContext, trimClipStart } from './clipCuts';
import { nothing, refuse, type Outcome } from './outcome';

export interface ClipRef {
  trackId: string;
  clipId: string;
}

function findTrack(project: Project, trackId: string): Track | undefined {
  return project.tracks.find((t) => t.id === trackId);
}

export function findClip(project: Project, { trackId, clipId }: ClipRef): Clip | undefined {
  return findTrack(project, trackId)?.clips.find((c) => c.id === clipId);
}

/** An edit that replaces one clip with the result of `change`, or refuses when the clip is missing. */
export function replaceClip(
  project: Project,
  ref: ClipRef,
  description: string,
  change: (clip: Clip) => Clip | Clip[] | null,
): Outcome {
  const clip = findClip(project, ref);
  if (!clip) return nothing;
  const next = change(clip);
  if (next === null || next === clip) return nothing;
  const replacement = Array.isArray(next) ? next : [next];
  return {
    description,
    recipe: (draft) => {
      const track = findTrack(draft, ref.trackId);
      if (!track) return;
      const index = track.clips.findIndex((c) => c.id === ref.clipId);
      if (index >= 0) track.clips.splice(index, 1, ...replacement);
    },
  };
}

export function addClip(project: Project, trackId: string, fields: Partial<Clip>): Outcome {
  const track = findTrack(project, trackId);
  if (!track) return nothing;
  const clip = createClip({ ...fields, color: track.color });
  return { description: 'Add clip', recipe: (draft) => void findTrack(draft, trackId)?.clips.push(clip) };
}

export function moveClip(project: Project, ref: ClipRef, startTime: number): Outcome {
  return replaceClip(project, ref, 'Move clip', (clip) =>
    clip.locked ? null : { ...clip, startTime: clampNumber(startTime, CLIP_NUMBERS.startTime) },
  );
}

export function moveClipToTrack(project: Project, ref: ClipRef, targetTrackId: string, startTime: number): Outcome {
  const clip = findClip(project, ref);
  const target = findTrack(project, targetTrackId);
  if (!clip || !target || clip.locked) return nothing;
  const moved = { ...clip, startTime: clampNumber(startTime, CLIP_NUMBERS.startTime), color: target.color };
  return {
    description: 'Move clip',
    recipe: (draft) => {
      const source = findTrack(draft, ref.trackId);
      const destination = findTrack(draft, targetTrackId);
      if (!source || !destination) return;
      source.clips = source.clips.filter((c) => c.id !== clip.id);
      destination.clips.push(moved);
    },
  };
}

export function resizeClip(project: Project, ref: ClipRef, duration: number): Outcome {
  return replaceClip(project, ref, 'Resize clip', (clip) =>
    clip.locked ? null : { ...clip, duration: clampNumber(duration, CLIP_NUMBERS.duration) },
  );
}

export function resizeClipLooping(project: Project, ref: ClipRef, duration: number): Outcome {
  return replaceClip(project, ref, 'Resize clip', (clip) => resizeClipWithLoop(clip, duration));
}

export function trimClip(project: Project, ref: ClipRef, time: number): Outcome {
  const clip = findClip(project, ref);
  if (!clip) return nothing;
  const result = trimClipStart(clip, time, timeContext(project));
  if (!result) return nothing;
  if ('error' in result) return refuse(result.error);
  return replaceClip(project, ref, 'Trim clip', () => result.clip);
}

export function stretchClipBy(project: Project, ref: ClipRef, factor: number): Outcome {
  const clip = findClip(project, ref);
  if (!clip) return nothing;
  const result = stretchClip(clip, factor);
  if (!result) return nothing;
  if ('error' in result) return refuse(result.error);
  return replaceClip(project, ref, 'Time-stretch clip', () => result.clip);
}

export function splitClipAt(project: Project, ref: ClipRef, time: number): Outcome {
  const ctx = timeContext(project);
  return replaceClip(project, ref, 'Split clip', (clip) => splitClip(clip, time, ctx));
}

export function duplicateClipInPlace(project: Project, ref: ClipRef): Outcome {
  return replaceClip(project, ref, 'Duplicate clip', (clip) => [clip, { ...clip, id: generateId('clip') }]);
}

/** A copy right after the clip, pushed past any clip it would overlap. */
export function duplicateClipAfter(project: Project, ref: ClipRef): Outcome {
  const track = findTrack(project, ref.trackId);
  const clip = findClip(project, ref);
  if (!track || !clip) return nothing;
  let start = clip.startTime + clip.duration;
  for (const other of [...track.clips].sort((a, b) => a.startTime - b.startTime)) {
    if (start < other.startTime + other.duration && start + clip.duration > other.startTime)
      start = other.startTime + other.duration;
  }
  const copy = {
    ...clip,
    id: generateId('clip'),
    name: `${clip.name} (copy)`,
    startTime: clampNumber(start, CLIP_NUMBERS.startTime),
  };
  return { description: 'Duplicate clip', recipe: (draft) => void findTrack(draft, ref.trackId)?.clips.push(copy) };
}

/** Copies of the clips at T, spaced as they were relative to the earliest of them. */
export function pasteClips(project: Project, trackId: string, clips: readonly Clip[], time: number): Outcome {
  const track = findTrack(project, trackId);
  if (!track || clips.length === 0) return nothing;
  const earliest = Math.min(...clips.map((c) => c.startTime));
  const copies = clips.map((c) =>
    createClip({
      ...c,
      id: generateId('clip'),
      name: `${c.name} (paste)`,
      startTime: time + (c.startTime - earliest),
      color: track.color,
    }),
  );
  return { description: 'Paste clips', recipe: (draft) => void findTrack(draft, trackId)?.clips.push(...copies) };
}

export type ClipFlag = 'muted' | 'locked' | 'loopEnabled' | 'reversed' | 'streaming';

export function toggleClipFlag(project: Project, ref: ClipRef, flag: ClipFlag): Outcome {
  return replaceClip(project, ref, 'Update clip', (clip) => ({ ...clip, [flag]: !clip[flag] }));
}

/** Sets one field, through the same clamps as new clips. */
export function setClipField<K extends keyof Clip>(project: Project, ref: ClipRef, field: K, value: Clip[K]): Outcome {
  return replaceClip(project, ref, 'Update clip', (clip) => createClip({ ...clip, [field]: value }));
}

export function deleteClip(project: Project, ref: ClipRef): Outcome {
  return replaceClip(project, ref, 'Delete clip', () => []);
}

function rangeEdit(trackIds: readonly string[], description: string, cut: (clip: Clip) => Clip[] | null): Outcome {
  const chosen = new Set(trackIds);
  return {
    description,
    recipe: (draft) => {
      for (const track of draft.tracks) {
        if (!chosen.has(track.id)) continue;
        const cuts = track.clips.map((clip) => (clip.locked ? null : cut(clip)));
        if (cuts.some((pieces) => pieces !== null)) track.clips = track.clips.flatMap((clip, i) => cuts[i] ?? [clip]);
      }
    },
  };
}

function overlaps(clip: Clip, from: number, to: number): boolean {
  return clip.startTime < to && clip.startTime + clip.duration > from;
}

/**
 * Cuts the clips overlapping [from, to] on the chosen tracks down to the range; a clip whose part
 * inside is too short to keep is removed.
 */
export function cropToRange(project: Project, trackIds: readonly string[], from: number, to: number): Outcome {
  if (!(to > from)) return nothing;
  const ctx = timeContext(project);
  return rangeEdit(trackIds, 'Crop to range', (clip) => {
    if (!overlaps(clip, from, to)) return null;
    const piece = cutClip(clip, from, to, ctx);
    return piece ? [piece] : [];
  });
}

/** Keeps only the parts of the chosen tracks' clips outside [from, to], each a clip of its own. */
export function deleteRange(project: Project, trackIds: readonly string[], from: number, to: number): Outcome {
  if (!(to > from)) return nothing;
  const ctx = timeContext(project);
  return rangeEdit(trackIds, 'Delete range', (clip) => {
    if (!overlaps(clip, from, to)) return null;
    const end = clip.startTime + clip.duration;
    return [cutClip(clip, clip.startTime, from, ctx), cutClip(clip, to, end, ctx)]
      .filter((piece): piece is Clip => piece !== null)
      .map((piece) => ({ ...piece, id: generateId('clip') }));
  });
}
