/**
 * Project-wide time edits used by the arrangement tools: they move clips, automation, markers
 * and tempo and meter changes together, so the song stays in step with its maps.
 */
import { generateId } from '../ids';
import { RANGE_TOLERANCE_SECONDS as TOL } from '../model/defaults';
import type { Clip, Project } from '../model/types';
import { splitClip, timeContext } from './clipCuts';
import { nothing, type Outcome } from './outcome';

const validTime = (t: number) => Number.isFinite(t) && t >= 0;

function splitAll(draft: Project, time: number): void {
  const ctx = timeContext(draft);
  for (const track of draft.tracks) {
    // Only tracks with a clip across T change, so the rest stay shared with the previous tree.
    const pieces = track.clips.flatMap((clip) => splitClip(clip, time, ctx) ?? [clip]);
    if (pieces.length !== track.clips.length) track.clips = pieces;
  }
}

/** Moves everything at or after T by delta seconds (never below 0). */
function shiftFrom(draft: Project, time: number, delta: number): void {
  const at = (t: number) => t >= time - TOL;
  const move = (t: number) => Math.max(0, t + delta);
  for (const track of draft.tracks) {
    for (const clip of track.clips) if (at(clip.startTime)) clip.startTime = move(clip.startTime);
    for (const lane of track.automationLanes) for (const p of lane.points) if (at(p.time)) p.time = move(p.time);
  }
  for (const marker of draft.markers ?? []) {
    if (at(marker.time)) marker.time = move(marker.time);
    if (marker.endTime === undefined) continue;
    // A region end inside a removed span ends where the span was.
    if (at(marker.endTime)) marker.endTime = move(marker.endTime);
    else if (delta < 0 && marker.endTime > time + delta) marker.endTime = time + delta;
  }
  for (const change of draft.tempoChanges ?? []) if (at(change.time)) change.time = move(change.time);
  for (const change of draft.timeSignatureChanges ?? []) if (at(change.time)) change.time = move(change.time);
  if (delta > 0) draft.length += delta;
}

/** Removes automation points, markers, tempo and meter changes in [from, to). */
function removeTimedEvents(draft: Project, from: number, to: number): void {
  const inside = (t: number) => t >= from - TOL && t < to - TOL;
  for (const track of draft.tracks) {
    for (const lane of track.automationLanes) lane.points = lane.points.filter((p) => !inside(p.time));
  }
  if (draft.markers) draft.markers = draft.markers.filter((m) => !inside(m.time));
  if (draft.tempoChanges) draft.tempoChanges = draft.tempoChanges.filter((c) => !inside(c.time));
  if (draft.timeSignatureChanges)
    draft.timeSignatureChanges = draft.timeSignatureChanges.filter((c) => !inside(c.time));
}

const clipInside = (clip: Clip, from: number, to: number) =>
  clip.startTime >= from - TOL && clip.startTime + clip.duration <= to + TOL;

export function splitAllAt(time: number): Outcome {
  if (!validTime(time)) return nothing;
  return { description: 'Split clips', recipe: (draft) => splitAll(draft, time) };
}

export function shiftTime(time: number, delta: number): Outcome {
  if (!validTime(time) || !Number.isFinite(delta) || delta === 0) return nothing;
  return { description: 'Shift time', recipe: (draft) => shiftFrom(draft, time, delta) };
}

export function insertTime(time: number, delta: number): Outcome {
  if (!validTime(time) || !Number.isFinite(delta) || delta <= 0) return nothing;
  return {
    description: 'Insert time',
    recipe: (draft) => {
      splitAll(draft, time);
      shiftFrom(draft, time, delta);
    },
  };
}

export function deleteTime(from: number, to: number): Outcome {
  if (!validTime(from) || !(to > from)) return nothing;
  return {
    description: 'Delete time',
    recipe: (draft) => {
      splitAll(draft, from);
      splitAll(draft, to);
      for (const track of draft.tracks) track.clips = track.clips.filter((c) => c.locked || !clipInside(c, from, to));
      removeTimedEvents(draft, from, to);
      shiftFrom(draft, to, -(to - from));
    },
  };
}

/** Repeats [from, to] right after itself, pushing the rest of the song later. */
export function duplicateRange(from: number, to: number): Outcome {
  if (!validTime(from) || !(to > from)) return nothing;
  const span = to - from;
  const inside = (t: number) => t >= from - TOL && t < to - TOL;
  return {
    description: 'Duplicate range',
    recipe: (draft) => {
      splitAll(draft, from);
      splitAll(draft, to);
      const clips = draft.tracks.map((t) =>
        t.clips
          .filter((c) => clipInside(c, from, to))
          .map((c) => ({ ...c, id: generateId('clip'), startTime: c.startTime + span })),
      );
      const points = draft.tracks.map((t) =>
        t.automationLanes.map((lane) =>
          lane.points.filter((p) => inside(p.time)).map((p) => ({ ...p, time: p.time + span })),
        ),
      );
      const markers = (draft.markers ?? [])
        .filter((m) => inside(m.time))
        .map((m) => ({
          ...m,
          id: generateId('marker'),
          time: m.time + span,
          ...(m.endTime !== undefined && { endTime: m.endTime + span }),
        }));
      const tempo = (draft.tempoChanges ?? [])
        .filter((c) => inside(c.time))
        .map((c) => ({ ...c, time: c.time + span }));
      const meter = (draft.timeSignatureChanges ?? [])
        .filter((c) => inside(c.time))
        .map((c) => ({ ...c, time: c.time + span }));

      shiftFrom(draft, to, span);

      draft.tracks.forEach((track, i) => {
        track.clips.push(...(clips[i] ?? []));
        track.automationLanes.forEach((lane, j) => {
          lane.points.push(...(points[i]?.[j] ?? []));
          lane.points.sort((a, b) => a.time - b.time);
        });
      });
      if (markers.length) draft.markers = [...(draft.markers ?? []), ...markers];
      if (tempo.length) draft.tempoChanges = [...(draft.tempoChanges ?? []), ...tempo].sort((a, b) => a.time - b.time);
      if (meter.length)
        draft.timeSignatureChanges = [...(draft.timeSignatureChanges ?? []), ...meter].sort((a, b) => a.time - b.time);
    },
  };
}
