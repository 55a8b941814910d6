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
