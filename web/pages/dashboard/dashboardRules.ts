/** The dashboard's pure rules: the new-project form's limits and the project list's filter and sort. */
import { clamp } from '../../audio/math';

export const BPM_LIMITS = { min: 20, max: 300, fallback: 120 };
export const DURATION_LIMITS = { min: 10, max: 600, fallback: 30 };
export const NAME_LIMIT = 80;

export const TEMPO_SUGGESTIONS = [
  { bpm: 60, label: '60 BPM (Slow)' },
  { bpm: 80, label: '80 BPM (Ballad)' },
  { bpm: 100, label: '100 BPM (Medium)' },
  { bpm: 120, label: '120 BPM (Standard)' },
  { bpm: 140, label: '140 BPM (Upbeat)' },
  { bpm: 160, label: '160 BPM (Fast)' },
  { bpm: 180, label: '180 BPM (Very Fast)' },
];

/** The BPM field while typing: what is not a number reads as 120. */
export function typedBpm(text: string): number {
  const n = Math.round(Number.parseFloat(text));
  return Number.isFinite(n) ? n : BPM_LIMITS.fallback;
}

/** The BPM field on leaving it: a whole number from 20 to 300. */
export function settledBpm(bpm: number): number {
  return clamp(Math.round(Number.isFinite(bpm) ? bpm : BPM_LIMITS.fallback), BPM_LIMITS.min, BPM_LIMITS.max);
}

/** A duration entry: finite entries are rounded and clamped to 10–600 s; others leave `current`. */
export function enteredDuration(text: string, current: number): number {
  const n = Number.parseFloat(text);
  return Number.isFinite(n) ? clamp(Math.round(n), DURATION_LIMITS.min, DURATION_LIMITS.max) : current;
}

// eslint-disable-next-line no-control-regex -- removing control characters is the point
const CONTROL_CHARACTERS = /[\u0000-\u001f\u007f]/g;

const segmenter = new Intl.Segmenter(undefined, { granularity: 'grapheme' });

/**
 * The name as stored: control characters removed, runs of white space one blank, trimmed, at most
 * 80 characters where a character made of several code points (an emoji, a letter with a mark)
 * counts once and is never split; nothing left gives "Untitled".
 */
export function cleanProjectName(name: string): string {
  const cleaned = name.replace(CONTROL_CHARACTERS, '').replace(/\s+/g, ' ').trim();
  const characters = Array.from(segmenter.segment(cleaned), (part) => part.segment);
  return characters.slice(0, NAME_LIMIT).join('').trim() || 'Untitled';
}

/** The tag list after adding `text` (trimmed, lower case), unchanged for an empty or repeated tag. */
export function addTag(tags: readonly string[], text: string): string[] {
  const tag = text.trim().toLowerCase();
  return tag && !tags.includes(tag) ? [...tags, tag] : [...tags];
}

export interface ListedProject {
  name: string;
  description: string | null;
  tags: string[];
  /** The arrangement length in seconds. */
  seconds: number;
  created_at: string;
  updated_at: string;
}

export type ProjectSortKey = 'updated_at' | 'created_at' | 'name' | 'duration';
export type SortDirection = 'asc' | 'desc';

export const SORT_LABELS: Record<ProjectSortKey, string> = {
  updated_at: 'Last updated',
  created_at: 'Date created',
  name: 'Name',
  duration: 'Duration',
};

/** Every tag of every project, once each, sorted. */
export function offeredTags(projects: readonly ListedProject[]): string[] {
  return [...new Set(projects.flatMap((p) => p.tags))].sort((a, b) => a.localeCompare(b));
}

/** Projects whose name or description holds the search (any case) and that carry a selected tag, if any is. */
export function filterProjects<P extends ListedProject>(
  projects: readonly P[],
  search: string,
  tags: readonly string[],
): P[] {
  const needle = search.trim().toLowerCase();
  return projects.filter(
    (p) =>
      (!needle || p.name.toLowerCase().includes(needle) || (p.description ?? '').toLowerCase().includes(needle)) &&
      (tags.length === 0 || p.tags.some((tag) => tags.includes(tag))),
  );
}

const collator = new Intl.Collator(undefined, { sensitivity: 'base', numeric: true });

export function sortProjects<P extends ListedProject>(
  projects: readonly P[],
  key: ProjectSortKey,
  direction: SortDirection,
): P[] {
  const compare = (a: P, b: P): number => {
    switch (key) {
      case 'name':
        return collator.compare(a.name, b.name);
      case 'duration':
        return a.seconds - b.seconds;
      default:
        return Date.parse(a[key]) - Date.parse(b[key]);
    }
  };
  const sign = direction === 'asc' ? 1 : -1;
  return [...projects].sort((a, b) => sign * compare(a, b));
}

/** "Total Duration": the sum of the projects' lengths in whole minutes, rounded down. */
export function totalMinutes(projects: readonly Pick<ListedProject, 'seconds'>[]): string {
  return `${Math.floor(projects.reduce((sum, p) => sum + p.seconds, 0) / 60)}m`;
}
