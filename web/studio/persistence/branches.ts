/**
 * Branches: alternative track lists of the open project, kept for this session only. The active
 * branch's tracks are the project's; switching stores them back into the branch and loads the
 * other's. Each step that could lose work first writes a snapshot (a version) when it can.
 */
import { useStore } from 'zustand';
import { createStore } from 'zustand/vanilla';
import { feedback } from '../../services/feedback';
import { appendTracks } from '../edit/tracks';
import { generateId } from '../ids';
import type { Track } from '../model/types';
import { perform, projectIdOf, studioStore, updateProject } from '../store/studioStore';
import { saveVersionSnapshot } from './versions';

export interface Branch {
  id: string;
  name: string;
  /** The name of the branch it was made from; "" for main. */
  parentBranch: string;
  createdAt: string;
  tracks: Track[];
  description: string;
  isActive: boolean;
}

interface BranchState {
  /** The project the list belongs to: another project starts a new list. */
  projectId: string | null;
  branches: Branch[];
}

export const MAIN_BRANCH_ID = 'main';

export const branchStore = createStore<BranchState>()(() => ({ projectId: null, branches: [] }));

export function useBranches(): Branch[] {
  return useStore(branchStore, (s) => s.branches);
}

const project = () => studioStore.getState().project;
const branches = () => branchStore.getState().branches;
const setBranches = (next: Branch[]) => branchStore.setState({ branches: next });

function activeBranch(): Branch | undefined {
  return branches().find((b) => b.isActive);
}

// Opening a project (loadProject starts a fresh, empty history) starts a list of its own, even for
// the same project read again. The first save only gives the open project its row id: the list stays.
studioStore.subscribe((state, previous) => {
  const opened = state.undoStack !== previous.undoStack && state.undoStack.length === 0 && state.redoStack.length === 0;
  const projectId = projectIdOf(state);
  if (opened) branchStore.setState({ projectId, branches: [] });
  else if (projectId !== projectIdOf(previous)) branchStore.setState({ projectId });
});

/** Gives a loaded project its "main" branch when it has no branches yet. */
export function ensureMainBranch(): void {
  const { tracks } = project();
  const id = projectIdOf(studioStore.getState());
  if (branchStore.getState().projectId !== id) branchStore.setState({ projectId: id, branches: [] });
  if (branches().length > 0) return;
  setBranches([
    {
      id: MAIN_BRANCH_ID,
      name: 'main',
      parentBranch: '',
      createdAt: new Date().toISOString(),
      tracks: [...tracks],
      description: 'Main branch',
      isActive: true,
    },
  ]);
}

/** Makes a branch from the current tracks after snapshotting them. */
export async function createBranch(name: string, description = ''): Promise<boolean> {
  const branchName = name.trim();
  try {
    if (!branchName) throw new Error('a branch needs a name');
    if (branches().some((b) => b.name === branchName)) throw new Error(`a branch named "${branchName}" exists`);
    const { tracks } = project();
    const snapshotId = await saveVersionSnapshot(
      `Branch: ${branchName}`,
      description.trim() || `Snapshot when branch "${branchName}" was created`,
      tracks,
      false,
    );
    const branch: Branch = {
      id: generateId('branch'),
      name: branchName,
      parentBranch: activeBranch()?.name ?? '',
      createdAt: new Date().toISOString(),
      tracks: [...tracks],
      description: description.trim(),
      isActive: false,
    };
    setBranches([...branches(), branch]);
    feedback.notify({ kind: 'success', title: `Branch "${branchName}" created${snapshotId ? ' and saved' : ''}` });
    return true;
  } catch (error) {
    feedback.notify({ kind: 'error', title: 'Failed to create branch', description: (error as Error).message });
    return false;
  }
}

/** Keeps the current tracks in the active branch and opens the target's. */
export async function switchBranch(id: string): Promise<boolean> {
  const target = branches().find((b) => b.id === id);
  if (!target || target.isActive) return false;
  const current = activeBranch();
  if (current) {
    await saveVersionSnapshot(
      `Auto-save: ${current.name}`,
      'Auto-saved before switching to another branch',
      project().tracks,
      true,
    );
  }
  // Read after the snapshot: edits made while it was written belong to the branch being left.
  const tracks = project().tracks;
  setBranches(
    branches().map((b) => {
      if (b.id === current?.id) return { ...b, tracks: [...tracks], isActive: false };
      if (b.id === target.id) return { ...b, isActive: true };
      return b.isActive ? { ...b, isActive: false } : b;
    }),
  );
  updateProject((draft) => {
    draft.tracks = [...target.tracks];
  }, `Switch to branch ${target.name}`);
  feedback.notify({ kind: 'success', title: `Switched to branch "${target.name}"` });
  return true;
}

/** Adds the other branch's tracks that the project does not hold yet. */
export async function mergeBranch(id: string): Promise<boolean> {
  const other = branches().find((b) => b.id === id);
  if (!other || other.isActive) return false;
  const current = activeBranch();
  await saveVersionSnapshot(
    `Pre-merge: ${current?.name ?? 'main'}`,
    `Snapshot before merging "${other.name}"`,
    project().tracks,
    true,
  );
  const present = new Set(project().tracks.map((t) => t.id));
  const missing = other.tracks.filter((t) => !present.has(t.id));
  if (!perform(appendTracks(project(), `Merge branch ${other.name}`, missing))) return false;
  feedback.notify({ kind: 'success', title: 'Branch merged successfully' });
  return true;
}

/** Forgets a branch; the active one stays, since its tracks are the project's. */
export function deleteBranch(id: string): boolean {
  const branch = branches().find((b) => b.id === id);
  if (!branch || branch.isActive) return false;
  setBranches(branches().filter((b) => b.id !== id));
  return true;
}
