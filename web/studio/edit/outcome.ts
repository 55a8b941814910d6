import { produce } from 'immer';
import type { Notice } from '../../services/feedback';
import type { Project } from '../model/types';

/** Changes a draft of the project in place; Immer turns that into a new tree. */
export type Recipe = (draft: Project) => void;

/** One user intent: what it changes and the label its undo entry carries. */
export interface Edit {
  description: string;
  recipe: Recipe;
  /** What to tell the user once the edit is applied. */
  notice?: Notice;
  /** What the edit did, in a sentence, for whoever asked for it by name (the assistant's tools). */
  report?: string;
}

/** An edit that cannot be made: an error text for the user, or null when nothing should happen. */
export interface Refusal {
  refused: string | null;
}

export type Outcome = Edit | Refusal;

export function isRefusal(outcome: Outcome): outcome is Refusal {
  return 'refused' in outcome;
}

export const nothing: Refusal = { refused: null };

export function refuse(message: string): Refusal {
  return { refused: message };
}

/** The tree an outcome leads to (the same tree when refused). */
export function applyOutcome(project: Project, outcome: Outcome): Project {
  return isRefusal(outcome) ? project : produce(project, (draft) => outcome.recipe(draft as Project));
}
