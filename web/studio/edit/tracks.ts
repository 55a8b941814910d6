/** Track edits on the project, each one labelled user intent. */
import { routeRefusal } from '../../audio/mixer/routingPlan';
import { generateId } from '../ids';
import { MAX_TRACKS, TRACK_KIND_STYLE, paletteColor } from '../model/defaults';
import { createClip, createTrack } from '../model/factories';
import type { Project, Track, TrackType } from '../model/types';
import { nothing, refuse, type Outcome, type Recipe } from './outcome';

export const TRACK_LIMIT_MESSAGE = `Maximum of ${MAX_TRACKS} tracks reached`;

/** Every path that adds tracks goes through here, so the limit holds everywhere. */
export function appendTracks(project: Project, description: string, tracks: Track[], after?: Recipe): Outcome {
  if (project.tracks.length + tracks.length > MAX_TRACKS) return refuse(TRACK_LIMIT_MESSAGE);
  return {
    description,
    recipe: (draft) => {
      draft.tracks.push(...tracks);
      after?.(draft);
    },
  };
}

const NAME_WORDS: Record<TrackType, string> = {
  audio: 'Track',
  midi: 'Track',
  bus: 'Bus',
  vca: 'VCA',
  folder: 'Group',
};

/** "<word> <n>" with n one past the largest number already used with that word. */
export function nextTrackName(project: Project, type: TrackType): string {
  const word = NAME_WORDS[type];
  const pattern = new RegExp(`^${word} (\\d+)$`);
  const candidates = word === 'Track' ? project.tracks : project.tracks.filter((t) => t.type === type);
  const used = candidates.map((t) => Number(pattern.exec(t.name)?.[1] ?? 0));
  return `${word} ${Math.max(0, ...used) + 1}`;
}

export function addTrack(project: Project, type: TrackType = 'audio'): Outcome {
  const track = createTrack({ type, name: nextTrackName(project, type), color: paletteColor(project.tracks.length) });
  return appendTracks(project, `Add ${type} track`, [track]);
}

const KIND_DESCRIPTIONS = { bus: 'Add bus track', vca: 'Add VCA track', folder: 'Add group' } as const;

/** The add menu's bus, VCA and group tracks: "<word> <count of that type + 1>" in the kind's colour. */
export function addKindTrack(project: Project, type: keyof typeof TRACK_KIND_STYLE): Outcome {
  const { word, color } = TRACK_KIND_STYLE[type];
  const count = project.tracks.filter((t) => t.type === type).length;
  return appendTracks(project, KIND_DESCRIPTIONS[type], [createTrack({ type, name: `${word} ${count + 1}`, color })]);
}

/**
 * A copy with fresh ids for the track, clips, inserts and lanes. Lanes that automate one of the
 * track's inserts ("<effectId>:<param>") follow the copied insert, not the original.
 */
export function duplicateTrack(project: Project, trackId: string): Outcome {
  const source = project.tracks.find((t) => t.id === trackId);
  if (!source) return nothing;
  const insertIds = new Map(source.effects.map((fx) => [fx.id, generateId('fx')]));
  const remapParameter = (parameter: string): string => {
    const colon = parameter.indexOf(':');
    const renamed = colon > 0 ? insertIds.get(parameter.slice(0, colon)) : undefined;
    return renamed ? `${renamed}${parameter.slice(colon)}` : parameter;
  };
  const copy: Track = {
    ...source,
    id: generateId(source.type === 'bus' ? 'bus' : 'track'),
    name: `${source.name} (copy)`,
    frozen: false,
    clips: source.clips.map((clip) => ({ ...clip, id: generateId('clip') })),
    effects: source.effects.map((fx) => ({ ...fx, id: insertIds.get(fx.id) as string })),
    automationLanes: source.automationLanes.map((lane) => ({
      ...lane,
      id: generateId('lane'),
      parameter: remapParameter(lane.parameter),
      points: lane.points.map((p) => ({ ...p })),
    })),
  };
  delete copy.linkedTrackId;
  delete copy.frozenAudioUrl;
  return appendTracks(project, `Duplicate ${source.name}`, [copy]);
}

/** Removes every mention of a track id from the rest of the project. */
export function scrubTrackReferences(draft: Project, trackId: string): void {
  for (const track of draft.tracks) {
    if (track.busInputIds) track.busInputIds = track.busInputIds.filter((id) => id !== trackId);
    if (track.sendRouting) track.sendRouting = track.sendRouting.filter((s) => s.targetTrackId !== trackId);
    if (track.groupId === trackId) delete track.groupId;
    if (track.vcaGroupId === trackId) delete track.vcaGroupId;
    if (track.parentFolderId === trackId) delete track.parentFolderId;
    if (track.linkedTrackId === trackId) delete track.linkedTrackId;
    for (const fx of track.effects) if (fx.sidechainSourceTrackId === trackId) delete fx.sidechainSourceTrackId;
  }
  for (const group of draft.trackGroups ?? []) group.trackIds = group.trackIds.filter((id) => id !== trackId);
  const without = <T>(map: Record<string, T>) =>
    Object.fromEntries(Object.entries(map).filter(([id]) => id !== trackId));
  for (const scene of draft.mixerScenes ?? []) scene.trackState = without(scene.trackState);
  for (const cue of draft.cueMixes ?? []) {
    cue.sends = without(cue.sends);
    cue.prePost = without(cue.prePost);
  }
}

export function deleteTrack(project: Project, trackId: string): Outcome {
  const track = project.tracks.find((t) => t.id === trackId);
  if (!track) return nothing;
  return {
    description: `Delete ${track.name}`,
    recipe: (draft) => {
      draft.tracks = draft.tracks.filter((t) => t.id !== trackId);
      scrubTrackReferences(draft, trackId);
    },
  };
}

export function reorderTracks(project: Project, from: number, to: number): Outcome {
  const n = project.tracks.length;
  const valid = (i: number) => Number.isInteger(i) && i >= 0 && i < n;
  if (!valid(from) || !valid(to) || from === to) return nothing;
  return {
    description: 'Reorder tracks',
    recipe: (draft) => {
      const [moved] = draft.tracks.splice(from, 1);
      if (moved) draft.tracks.splice(to, 0, moved);
    },
  };
}

export function updateTrack(project: Project, trackId: string, fields: Partial<Track>): Outcome {
  const index = project.tracks.findIndex((t) => t.id === trackId);
  const track = project.tracks[index];
  if (!track) return nothing;
  // The id and kind are what other records refer to; an update never changes them.
  const next = createTrack({ ...track, ...fields, id: track.id, type: track.type });
  return { description: 'Update track', recipe: (draft) => void (draft.tracks[index] = next) };
}

export function toggleBusInput(project: Project, busId: string, trackId: string): Outcome {
  const bus = project.tracks.find((t) => t.id === busId);
  if (bus?.type !== 'bus' || busId === trackId || !project.tracks.some((t) => t.id === trackId)) return nothing;
  const adding = !(bus.busInputIds ?? []).includes(trackId);
  const refusal = adding ? routeRefusal(project.tracks, trackId, busId) : null;
  if (refusal) return refuse(refusal);
  return {
    description: 'Update bus inputs',
    recipe: (draft) => {
      const target = draft.tracks.find((t) => t.id === busId);
      if (!target) return;
      const inputs = target.busInputIds ?? [];
      target.busInputIds = inputs.includes(trackId) ? inputs.filter((id) => id !== trackId) : [...inputs, trackId];
    },
  };
}

/** The kind of placeholder a track gets before it has audio, guessed from its name. */
function placeholderKind(track: Track): 'drums' | 'bass' | 'tone' {
  const name = track.name.toLowerCase();
  if (name.includes('drum')) return 'drums';
  if (name.includes('bass')) return 'bass';
  return 'tone';
}

/** An 8-second placeholder clip at the playhead that marks where audio is still to come. */
/** An imported audio file: a new audio track named after the file, holding the whole file as one clip at 0. */
export function addAudioFileTrack(
  project: Project,
  file: { name: string; audioUrl: string; durationSeconds: number },
): Outcome {
  const name = file.name.replace(/\.[^.]+$/, '') || nextTrackName(project, 'audio');
  const color = paletteColor(project.tracks.length);
  const clip = createClip({ name, startTime: 0, duration: file.durationSeconds, audioUrl: file.audioUrl, color });
  return appendTracks(project, 'Import audio', [createTrack({ type: 'audio', name, color, clips: [clip] })]);
}

export const GENERATED_TRACK_COLOR = '#3B82F6';

/**
 * A generation handed over from the Generate page: an audio track named after it with one clip
 * from 0 covering the audio. An empty project takes the generation's tempo, so the grid fits it.
 */
export function addGeneratedTrack(
  project: Project,
  generation: { name: string; audioUrl: string; durationSeconds: number; bpm?: number },
): Outcome {
  const name = generation.name.trim() || 'Generated Audio';
  const color = GENERATED_TRACK_COLOR;
  const { audioUrl, durationSeconds, bpm } = generation;
  const clip = createClip({ name, startTime: 0, offset: 0, duration: durationSeconds, audioUrl, color });
  const adoptTempo = project.tracks.length === 0 && bpm !== undefined && Number.isFinite(bpm) && bpm > 0;
  return appendTracks(
    project,
    'Add generated audio',
    [createTrack({ type: 'audio', name, color, clips: [clip] })],
    adoptTempo ? (draft) => void (draft.bpm = bpm) : undefined,
  );
}

export function addClipToTrack(project: Project, trackId: string, playhead: number): Outcome {
  const track = project.tracks.find((t) => t.id === trackId);
  if (!track) return nothing;
  const clip = createClip({
    name: 'New Clip',
    startTime: playhead,
    duration: 8,
    color: track.color,
    audioUrl: `generated:${placeholderKind(track)}:${project.bpm}`,
  });
  return {
    description: 'Add clip',
    recipe: (draft) => void draft.tracks.find((t) => t.id === trackId)?.clips.push(clip),
  };
}
