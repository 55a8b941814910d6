/**
 * The undo history: whole project trees (unchanged records are shared between them, so an entry
 * costs only the path an edit changed), newest last, at most UNDO_LIMIT.
 */
import { UNDO_LIMIT } from '../model/defaults';
import type { Project } from '../model/types';

export interface HistoryEntry {
  project: Project;
  description: string;
}

/** What the history view lists: the label and the entry's place in its stack. */
export interface HistoryItem {
  description: string;
  index: number;
}

export function pushEntry(stack: readonly HistoryEntry[], entry: HistoryEntry): HistoryEntry[] {
  const next = [...stack, entry];
  return next.length > UNDO_LIMIT ? next.slice(next.length - UNDO_LIMIT) : next;
}

export function listEntries(stack: readonly HistoryEntry[]): HistoryItem[] {
  return stack.map((entry, index) => ({ description: entry.description, index }));
}

/**
 * The tree to show after undo or redo: the history's arrangement with the current identity and
 * stored-row state. Restoring an old `version` would make the next save look like a conflict,
 * and an old `team_id` would quietly move the project between owners.
 */
export function restoreKeepingIdentity(restored: Project, current: Project): Project {
  const next: Project = { ...restored, id: current.id, created_at: current.created_at, version: current.version };
  if (current.team_id === undefined) delete next.team_id;
  else next.team_id = current.team_id;
  return next;
}
