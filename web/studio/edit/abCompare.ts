/** A/B comparison: one stored mix ("A") swapped with the current one ("B"). */
import type { AbSnapshot, Project } from '../model/types';
import { PROJECT_DEFAULTS } from '../model/defaults';
import { refuse, type Outcome } from './outcome';

function snapshotOf(project: Project): AbSnapshot {
  return {
    tracks: project.tracks.map((t) => ({ ...t, clips: [...t.clips] })),
    masterVolume: project.masterVolume ?? PROJECT_DEFAULTS.masterVolume,
    masterEffects: [...project.masterEffects],
  };
}

export function storeAState(project: Project): Outcome {
  const snapshot = snapshotOf(project);
  return {
    description: 'Edit',
    recipe: (draft) => void (draft.abSnapshot = snapshot),
    notice: { kind: 'success', title: 'A state stored. Press B to compare.' },
  };
}

/** Swaps the stored and current mixes; `listeningToA` is whether A is playing before the swap. */
export function toggleAB(project: Project, listeningToA: boolean): Outcome {
  const stored = project.abSnapshot;
  if (!stored) return refuse('Store A state first');
  const current = snapshotOf(project);
  return {
    description: 'Edit',
    recipe: (draft) => {
      draft.tracks = stored.tracks;
      draft.masterVolume = stored.masterVolume;
      draft.masterEffects = stored.masterEffects;
      draft.abSnapshot = current;
    },
    notice: { kind: 'info', title: listeningToA ? 'Back to B (current mix)' : 'Listening to A (stored state)' },
  };
}
