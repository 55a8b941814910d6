/**
 * The open project and the studio's session around it. Every change to the project goes
 * through `updateProject`, which produces a new tree, marks the project unsaved and records
 * one labelled undo entry (one per undo group).
 */
import { produce } from 'immer';
import { useStore } from 'zustand';
import { createStore } from 'zustand/vanilla';
import { feedback } from '../../services/feedback';
import { generateId } from '../ids';
import { createDefaultProject, createUnsavedProjectId } from '../model/factories';
import type { Project, StoredRow } from '../model/types';
import { isRefusal, type Outcome } from '../edit/outcome';
import { listEntries, pushEntry, type HistoryEntry, type HistoryItem } from './history';
import { clamp } from '../../audio/math';

export type AutoSaveStatus = 'idle' | 'saving' | 'saved' | 'failed';
export type AutomationMode = 'off' | 'read' | 'touch' | 'latch' | 'write';

export interface ActivityEntry {
  id: string;
  type: string;
  description: string;
  userName: string;
  userColor: string;
  timestamp: string;
}

export interface TimelineComment {
  id: string;
  time: number;
  text: string;
  userName: string;
  userColor: string;
  createdAt: string;
  resolved: boolean;
}

export interface StudioState {
  /** The arrangement: what edits change and undo restores. */
  project: Project;
  /**
   * The stored row beside the project (null until it is first saved), its id included; undo never
   * touches it. Read the project's identity through `projectIdOf`.
   */
  storedRow: StoredRow | null;
  /** The id an unsaved project goes by ("studio-project-…"); the stored row's replaces it. */
  unsavedId: string;
  isLoadingProject: boolean;
  isSaving: boolean;
  hasUnsavedChanges: boolean;
  /**
   * Counts every change to the project tree (edits, undo, redo). A save remembers the count it
   * wrote, so edits made while it was in flight stay unsaved.
   */
  changeCount: number;
  autoSaveStatus: AutoSaveStatus;
  lastSavedAt: string | null;
  undoStack: HistoryEntry[];
  redoStack: HistoryEntry[];
  undoEntries: HistoryItem[];
  redoEntries: HistoryItem[];
  /** An open undo group: its label, and whether its one entry has been pushed yet. */
  openGroup: { description: string; pushed: boolean } | null;
  selectedTrackId: string | null;
  /** The musical key the AI features work in; kept apart from the project's stored key. */
  workingKey: string;
  automationMode: AutomationMode;
  /** Newest first. */
  activityLog: ActivityEntry[];
  comments: TimelineComment[];
  userEmail: string | null;
  /** Whether the A/B comparison is playing the stored "A" mix. */
  listeningToA: boolean;
}

export const ACTIVITY_LIMIT = 100;
const USER_COLOR = '#3b82f6';
const AGENT_COLOR = '#8b5cf6';

function sessionFor(project: Project, storedRow: StoredRow | null): StudioState {
  return {
    project,
    storedRow,
    unsavedId: createUnsavedProjectId(),
    isLoadingProject: false,
    isSaving: false,
    hasUnsavedChanges: false,
    changeCount: 0,
    autoSaveStatus: 'idle',
    lastSavedAt: null,
    undoStack: [],
    redoStack: [],
    undoEntries: [],
    redoEntries: [],
    openGroup: null,
    selectedTrackId: null,
    workingKey: 'C Major',
    automationMode: 'read',
    activityLog: [],
    comments: [],
    userEmail: null,
    listeningToA: false,
  };
}

export const studioStore = createStore<StudioState>()(() => sessionFor(createDefaultProject(), null));

export function useStudio<T>(selector: (state: StudioState) => T): T {
  return useStore(studioStore, selector);
}

/** The open project's identity: its row's id once saved, its unsaved id before. */
export function projectIdOf(state: Pick<StudioState, 'storedRow' | 'unsavedId'>): string {
  return state.storedRow?.id ?? state.unsavedId;
}

const get = () => studioStore.getState();
const set = (patch: Partial<StudioState>) => studioStore.setState(patch);

/** Opens a project, with its stored row when it has one, and a fresh history and session. */
export function loadProject(project: Project, storedRow: StoredRow | null = null): void {
  studioStore.setState({ ...sessionFor(project, storedRow), userEmail: get().userEmail }, true);
}

/**
 * Takes in what the stored row now says (after a save, a refresh or a change of team); a first
 * save's row gives the project its lasting id.
 */
export function setStoredRow(storedRow: StoredRow): void {
  set({ storedRow });
}

/** Receives a draft of the current project: change it in place, or return the next project. */
export type ProjectMutator = ((draft: Project) => void) | ((draft: Project) => Project);

/** Applies one edit. An edit that changes nothing leaves the history and the unsaved flag alone. */
export function updateProject(mutator: ProjectMutator, description = 'Edit'): void {
  const { project, undoStack, openGroup, changeCount } = get();
  const next = produce(project, (draft) => mutator(draft as Project)) as Project;
  if (next === project) return;
  const patch: Partial<StudioState> = { project: next, hasUnsavedChanges: true, changeCount: changeCount + 1 };
  if (!openGroup?.pushed) {
    const stack = pushEntry(undoStack, { project, description: openGroup?.description ?? description });
    Object.assign(patch, { undoStack: stack, undoEntries: listEntries(stack), redoStack: [], redoEntries: [] });
    if (openGroup) patch.openGroup = { ...openGroup, pushed: true };
  }
  set(patch);
}

export function beginUndoGroup(description = 'Edit'): void {
  set({ openGroup: { description, pushed: false } });
}

export function endUndoGroup(): void {
  set({ openGroup: null });
}

/** What undo needs from the transport: it pauses playback around a restore and resumes it after. */
export interface PlaybackControl {
  isPlaying(): boolean;
  /** Pauses and returns the playhead, in seconds. */
  pause(): number;
  /** Starts playing the current project from `seconds`. */
  playFrom(seconds: number): void;
}

let playback: PlaybackControl | null = null;

/** The transport registers itself here while it exists (null when it goes away). */
export function setPlaybackControl(control: PlaybackControl | null): void {
  playback = control;
}

function step(from: 'undoStack' | 'redoStack'): string | null {
  const to = from === 'undoStack' ? 'redoStack' : 'undoStack';
  const state = get();
  const entry = state[from][state[from].length - 1];
  if (!entry) return null;
  // Playing on through a restore would keep sounding the old arrangement: pause, restore, and
  // resume from the same playhead on the next tick, once the restored tracks are in place.
  const control = playback?.isPlaying() ? playback : null;
  const playhead = control?.pause();
  const source = state[from].slice(0, -1);
  const target = pushEntry(state[to], { project: state.project, description: entry.description });
  const stacks =
    from === 'undoStack' ? { undoStack: source, redoStack: target } : { undoStack: target, redoStack: source };
  set({
    ...stacks,
    undoEntries: listEntries(stacks.undoStack),
    redoEntries: listEntries(stacks.redoStack),
    openGroup: null,
    project: entry.project,
    hasUnsavedChanges: true,
    changeCount: state.changeCount + 1,
  });
  if (control && playhead !== undefined) setTimeout(() => control.playFrom(playhead), 0);
  return entry.description;
}

export function handleUndo(): void {
  const description = step('undoStack');
  if (description !== null) feedback.notify({ kind: 'success', title: `Undone: ${description}` });
}

export function handleRedo(): void {
  const description = step('redoStack');
  if (description !== null) feedback.notify({ kind: 'success', title: `Redone: ${description}` });
}

/** Negative: that many undos; positive: that many redos. */
export function jumpToHistory(steps: number): void {
  if (!Number.isInteger(steps) || steps === 0) return;
  const from = steps < 0 ? 'undoStack' : 'redoStack';
  let last: string | null = null;
  for (let i = 0; i < Math.abs(steps); i++) {
    const description = step(from);
    if (description === null) break;
    last = description;
  }
  if (last !== null) feedback.notify({ kind: 'success', title: `${steps < 0 ? 'Undone' : 'Redone'}: ${last}` });
}

/** Applies an edit, or tells the user why it cannot be made. Returns whether it was applied. */
export function perform(outcome: Outcome): boolean {
  if (isRefusal(outcome)) {
    if (outcome.refused) feedback.notify({ kind: 'error', title: outcome.refused });
    return false;
  }
  updateProject(outcome.recipe, outcome.description);
  if (outcome.notice) feedback.notify(outcome.notice);
  return true;
}

/** Runs an edit built from the current project. */
export function edit(build: (project: Project) => Outcome): boolean {
  return perform(build(get().project));
}

/**
 * Records a successful save of the tree as it was at `savedChangeCount` (by default the current
 * one): the project stays unsaved when it has changed since.
 */
export function markSaved(savedAt = new Date().toISOString(), savedChangeCount = get().changeCount): void {
  set({ hasUnsavedChanges: get().changeCount !== savedChangeCount, lastSavedAt: savedAt });
}

/** Marks the project unsaved without an undo entry, for changes made on the user's behalf. */
export function markUnsaved(): void {
  set({ hasUnsavedChanges: true, changeCount: get().changeCount + 1 });
}

/**
 * Changes the open project without an undo entry and without marking it unsaved: for stored work
 * taken in, and for addresses swapped for equivalent ones.
 */
export function adjustProjectQuietly(mutator: ProjectMutator): void {
  set({ project: produce(get().project, (draft) => mutator(draft as Project)) as Project });
}

export type PersistenceState = Pick<StudioState, 'isLoadingProject' | 'isSaving' | 'autoSaveStatus'>;

export function setPersistenceState(patch: Partial<PersistenceState>): void {
  set(patch);
}

export function setUserEmail(email: string | null): void {
  set({ userEmail: email });
}

function userName(): string {
  const local = get().userEmail?.split('@')[0]?.trim();
  return local ? local : 'You';
}

export function logActivity(type: string, description: string): void {
  const entry: ActivityEntry = {
    id: generateId('activity'),
    type,
    description,
    userName: userName(),
    userColor: USER_COLOR,
    timestamp: new Date().toISOString(),
  };
  set({ activityLog: [entry, ...get().activityLog].slice(0, ACTIVITY_LIMIT) });
}

export function selectTrack(trackId: string | null): void {
  set({ selectedTrackId: trackId });
}

export function setWorkingKey(key: string): void {
  if (key.trim()) set({ workingKey: key.trim() });
}

export function setAutomationMode(mode: AutomationMode): void {
  set({ automationMode: mode });
}

/** A timeline comment at `time` (clamped to the project); empty text adds nothing. */
export function addComment(time: number, text: string, byAgent = false): TimelineComment | null {
  const body = text.trim();
  if (!body) return null;
  const { project, comments } = get();
  const at = Number.isFinite(time) ? clamp(time, 0, Math.max(0, project.length)) : 0;
  const comment: TimelineComment = {
    id: generateId('comment'),
    time: at,
    text: body,
    userName: byAgent ? 'AI Agent' : userName(),
    userColor: byAgent ? AGENT_COLOR : USER_COLOR,
    createdAt: new Date().toISOString(),
    resolved: false,
  };
  set({ comments: [...comments, comment] });
  logActivity('comment', `Added comment at ${Math.round(at)}s`);
  return comment;
}

export function resolveComment(id: string): void {
  set({ comments: get().comments.map((c) => (c.id === id ? { ...c, resolved: true } : c)) });
}

export function deleteComment(id: string): void {
  set({ comments: get().comments.filter((c) => c.id !== id) });
}

/** Comments in time order, as the comments list shows them. */
export function commentsInTimeOrder(comments: readonly TimelineComment[]): TimelineComment[] {
  return [...comments].sort((a, b) => a.time - b.time);
}

export function setListeningToA(listening: boolean): void {
  set({ listeningToA: listening });
}
