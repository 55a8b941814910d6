/** Mixer edits: routing, sends, strip and master EQ, scenes. Each one labelled user intent. */
import { EQ_RANGE_DB, finiteIn } from '../../audio/mixer/levels';
import { routeRefusal } from '../../audio/mixer/routingPlan';
import type { EqBand } from '../../audio/mixer/types';
import { generateId } from '../ids';
import type { MixerScene, Project, Track } from '../model/types';
import { nothing, refuse, type Outcome } from './outcome';

const trackOf = (project: Project, id: string) => project.tracks.find((t) => t.id === id);

/** Runs a change on a track of the draft, when it is there. */
function onTrack(draft: Project, id: string, change: (track: Track) => void): void {
  const track = trackOf(draft, id);
  if (track) change(track);
}

function withoutInput(draft: Project, trackId: string): void {
  for (const track of draft.tracks) {
    if (track.busInputIds?.includes(trackId)) track.busInputIds = track.busInputIds.filter((id) => id !== trackId);
  }
}

/**
 * Routes a track's output to a bus or group (`targetId`), or to the master (null). A bus lists its
 * routed tracks in `busInputIds` too, so a member is found from either side.
 */
export function setTrackOutput(project: Project, trackId: string, targetId: string | null): Outcome {
  const track = trackOf(project, trackId);
  if (!track) return nothing;
  if (targetId === null) {
    return {
      description: `Route ${track.name} to Master`,
      recipe: (draft) => {
        onTrack(draft, trackId, (t) => delete t.groupId);
        withoutInput(draft, trackId);
      },
    };
  }
  const refusal = routeRefusal(project.tracks, trackId, targetId);
  const target = trackOf(project, targetId);
  if (refusal !== null || !target) return refusal ? refuse(refusal) : nothing;
  return {
    description: `Route ${track.name} to ${target.name}`,
    recipe: (draft) => {
      onTrack(draft, trackId, (t) => (t.groupId = targetId));
      withoutInput(draft, trackId);
      onTrack(draft, targetId, (bus) => {
        if (bus.type === 'bus') bus.busInputIds = [...(bus.busInputIds ?? []), trackId];
      });
    },
  };
}

/** Adds a send to a bus or group, or changes the one already there (amount 0..1). */
export function setSend(
  project: Project,
  trackId: string,
  targetId: string,
  change: { amount?: number; preFader?: boolean },
): Outcome {
  const track = trackOf(project, trackId);
  if (!track) return nothing;
  const existing = track.sendRouting?.find((s) => s.targetTrackId === targetId);
  const refusal = existing ? null : routeRefusal(project.tracks, trackId, targetId);
  if (refusal) return refuse(refusal);
  if (change.amount !== undefined && !Number.isFinite(change.amount)) return nothing;
  const send = {
    targetTrackId: targetId,
    amount: finiteIn(change.amount ?? existing?.amount ?? 0.5, 0, 1, 0),
    preFader: change.preFader ?? existing?.preFader ?? false,
  };
  return {
    description: existing ? 'Update send' : `Add send to ${trackOf(project, targetId)?.name ?? ''}`,
    recipe: (draft) =>
      onTrack(draft, trackId, (t) => {
        const sends = t.sendRouting ?? [];
        t.sendRouting = existing ? sends.map((s) => (s.targetTrackId === targetId ? send : s)) : [...sends, send];
      }),
  };
}

export function removeSend(project: Project, trackId: string, targetId: string): Outcome {
  const track = trackOf(project, trackId);
  if (!track?.sendRouting?.some((s) => s.targetTrackId === targetId)) return nothing;
  return {
    description: 'Remove send',
    recipe: (draft) =>
      onTrack(draft, trackId, (t) => (t.sendRouting = t.sendRouting?.filter((s) => s.targetTrackId !== targetId))),
  };
}

/** One EQ band of a track (`trackId`) or of the master (null), −12..12 dB; non-finite values are ignored. */
export function setEqBand(project: Project, trackId: string | null, band: EqBand, db: number): Outcome {
  if (!Number.isFinite(db)) return nothing;
  const value = finiteIn(db, -EQ_RANGE_DB, EQ_RANGE_DB, 0);
  if (trackId === null) {
    return {
      description: 'Master EQ',
      recipe: (draft) => void (draft.masterEq = { low: 0, mid: 0, high: 0, ...draft.masterEq, [band]: value }),
    };
  }
  if (!trackOf(project, trackId)) return nothing;
  return {
    description: 'Track EQ',
    recipe: (draft) => onTrack(draft, trackId, (t) => (t.eq = { low: 0, mid: 0, high: 0, ...t.eq, [band]: value })),
  };
}

function sceneState(track: Track): MixerScene['trackState'][string] {
  const state: MixerScene['trackState'][string] = {
    volume: track.volume,
    pan: track.pan,
    muted: track.muted,
    solo: track.solo,
  };
  if (track.trim !== undefined) state.trim = track.trim;
  if (track.stereoWidth !== undefined) state.stereoWidth = track.stereoWidth;
  if (track.sendRouting) state.sendRouting = track.sendRouting.map((s) => ({ ...s }));
  return state;
}

/** Stores the mix as a scene; a name already used replaces that scene. */
export function saveMixerScene(project: Project, name: string, createdAt = new Date().toISOString()): Outcome {
  const trimmed = name.trim();
  if (!trimmed) return refuse('A scene needs a name.');
  const existing = project.mixerScenes?.find((s) => s.name === trimmed);
  const scene: MixerScene = {
    id: existing?.id ?? generateId('scene'),
    name: trimmed,
    createdAt,
    trackState: Object.fromEntries(project.tracks.map((t) => [t.id, sceneState(t)])),
    masterVolume: project.masterVolume,
  };
  return {
    description: `Save scene ${trimmed}`,
    recipe: (draft) => {
      const others = (draft.mixerScenes ?? []).filter((s) => s.id !== scene.id);
      draft.mixerScenes = [...others, scene];
      draft.activeMixerSceneId = scene.id;
    },
  };
}

/** Writes a scene's stored states onto the tracks it names (tracks deleted since are skipped). */
export function recallMixerScene(project: Project, sceneId: string): Outcome {
  const scene = project.mixerScenes?.find((s) => s.id === sceneId);
  if (!scene) return nothing;
  return {
    description: `Recall scene ${scene.name}`,
    notice: { kind: 'success', title: `Recalled scene "${scene.name}"` },
    recipe: (draft) => {
      for (const track of draft.tracks) {
        const state = scene.trackState[track.id];
        if (!state) continue;
        track.volume = finiteIn(state.volume, 0, 4, track.volume);
        track.pan = finiteIn(state.pan, -1, 1, track.pan);
        track.muted = state.muted === true;
        track.solo = state.solo === true;
        if (state.trim !== undefined) track.trim = state.trim;
        if (state.stereoWidth !== undefined) track.stereoWidth = state.stereoWidth;
        if (state.sendRouting) track.sendRouting = state.sendRouting.map((s) => ({ ...s }));
      }
      draft.masterVolume = finiteIn(scene.masterVolume, 0, 4, draft.masterVolume);
      draft.activeMixerSceneId = scene.id;
    },
  };
}

/** The master fader, 0..4 linear; non-finite values are ignored. */
export function setMasterVolume(volume: number): Outcome {
  if (!Number.isFinite(volume)) return nothing;
  return { description: 'Master volume', recipe: (draft) => void (draft.masterVolume = finiteIn(volume, 0, 4, 0)) };
}
