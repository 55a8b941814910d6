/**
 * What a local edit tells collaborators: the difference between two trees of the same project,
 * as events. Only the fields collaborators may change travel; records added or removed, and
 * everything else about a track, stay local until the project is saved and reloaded.
 */
import { isFiniteNumber } from '../model/defaults';
import type { EffectInsert, Project } from '../model/types';
import { SHARED_TRACK_FIELDS, type EventBody, type TrackUpdates } from './events';

function byId<T extends { id: string }>(records: readonly T[]): Map<string, T> {
  return new Map(records.map((record) => [record.id, record]));
}

function parameterEvents(trackId: string, before: EffectInsert, after: EffectInsert): EventBody[] {
  if (before.parameters === after.parameters) return [];
  return Object.entries(after.parameters)
    .filter(([name, value]) => isFiniteNumber(value) && before.parameters[name] !== value)
    .map(([parameter, value]) => ({
      type: 'effect-change',
      data: { trackId, effectId: after.id, parameter, value: value as number },
    }));
}

export function outgoingEvents(before: Project, after: Project): EventBody[] {
  if (before.tracks === after.tracks) return [];
  const previous = byId(before.tracks);
  const events: EventBody[] = [];
  for (const track of after.tracks) {
    const old = previous.get(track.id);
    if (!old || old === track) continue;
    const updates: TrackUpdates = {};
    for (const field of SHARED_TRACK_FIELDS) {
      if (track[field] !== old[field] && track[field] !== undefined) Object.assign(updates, { [field]: track[field] });
    }
    if (Object.keys(updates).length > 0) events.push({ type: 'track-update', data: { trackId: track.id, updates } });

    if (track.clips !== old.clips) {
      const oldClips = byId(old.clips);
      for (const clip of track.clips) {
        const was = oldClips.get(clip.id);
        if (!was || was === clip) continue;
        if (clip.startTime !== was.startTime && isFiniteNumber(clip.startTime))
          events.push({
            type: 'clip-move',
            data: { trackId: track.id, clipId: clip.id, newStartTime: clip.startTime },
          });
        if (clip.duration !== was.duration && isFiniteNumber(clip.duration) && clip.duration > 0)
          events.push({
            type: 'clip-resize',
            data: { trackId: track.id, clipId: clip.id, newDuration: clip.duration },
          });
      }
    }
    if (track.effects !== old.effects) {
      const oldEffects = byId(old.effects);
      for (const effect of track.effects) {
        const was = oldEffects.get(effect.id);
        if (was && was !== effect) events.push(...parameterEvents(track.id, was, effect));
      }
    }
  }
  return events;
}
