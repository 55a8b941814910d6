/**
 * A collaborator's change as an edit of the open project: one labelled undo entry each, touching
 * only what the event names. Events about tracks, clips or inserts that are not here do nothing.
 */
import { nothing, type Outcome } from '../edit/outcome';
import { CLIP_NUMBERS } from '../model/defaults';
import type { Clip, EffectInsert, Project, Track } from '../model/types';
import type { CollaborationEvent } from './events';

const trackIn = (project: Project, trackId: string): Track | undefined =>
  project.tracks.find((track) => track.id === trackId);
const clipIn = (project: Project, trackId: string, clipId: string): Clip | undefined =>
  trackIn(project, trackId)?.clips.find((clip) => clip.id === clipId);
const effectIn = (project: Project, trackId: string, effectId: string): EffectInsert | undefined =>
  trackIn(project, trackId)?.effects.find((effect) => effect.id === effectId);

export function remoteEdit(project: Project, event: CollaborationEvent): Outcome {
  switch (event.type) {
    case 'track-update': {
      const { trackId, updates } = event.data;
      if (!trackIn(project, trackId)) return nothing;
      return {
        description: 'Collaborator: track update',
        recipe: (draft) => {
          const track = trackIn(draft, trackId);
          if (track) Object.assign(track, updates);
        },
      };
    }
    case 'clip-move': {
      const { trackId, clipId, newStartTime } = event.data;
      if (!clipIn(project, trackId, clipId)) return nothing;
      const start = Math.min(CLIP_NUMBERS.startTime.max, Math.max(0, newStartTime));
      return {
        description: 'Collaborator: move clip',
        recipe: (draft) => {
          const clip = clipIn(draft, trackId, clipId);
          if (clip) clip.startTime = start;
        },
      };
    }
    case 'clip-resize': {
      const { trackId, clipId, newDuration } = event.data;
      if (!clipIn(project, trackId, clipId)) return nothing;
      return {
        description: 'Collaborator: resize clip',
        recipe: (draft) => {
          const clip = clipIn(draft, trackId, clipId);
          if (clip) clip.duration = newDuration;
        },
      };
    }
    case 'effect-change': {
      const { trackId, effectId, parameter, value } = event.data;
      if (!effectIn(project, trackId, effectId)) return nothing;
      return {
        description: 'Collaborator: effect param',
        recipe: (draft) => {
          const effect = effectIn(draft, trackId, effectId);
          if (effect) effect.parameters[parameter] = value;
        },
      };
    }
    default:
      return nothing;
  }
}
