/**
 * Discover's filters and sort orders, and the one place where the user's search text becomes part
 * of the table interface's filter grammar. That grammar gives meaning to commas, parentheses,
 * double quotes and backslashes inside an `or=(…)` list, and the LIKE pattern behind `ilike` to
 * `%`, `_` and `\`: the text is escaped for both, so it is only ever matched, never parsed, and a
 * search for "Intro (Live), 100%" finds exactly the titles that hold those characters.
 */

export type SoundSort =
  'newest' | 'oldest' | 'popular' | 'most_downloaded' | 'title' | 'duration' | 'bpm_asc' | 'bpm_desc';

export const SOUND_SORTS: Record<SoundSort, { column: string; ascending: boolean; label: string }> = {
  newest: { column: 'created_at', ascending: false, label: 'Newest' },
  oldest: { column: 'created_at', ascending: true, label: 'Oldest' },
  popular: { column: 'like_count', ascending: false, label: 'Most liked' },
  most_downloaded: { column: 'download_count', ascending: false, label: 'Most downloaded' },
  title: { column: 'title', ascending: true, label: 'Title A–Z' },
  duration: { column: 'duration', ascending: true, label: 'Shortest' },
  bpm_asc: { column: 'bpm', ascending: true, label: 'BPM low–high' },
  bpm_desc: { column: 'bpm', ascending: false, label: 'BPM high–low' },
};

export interface DiscoverFilters {
  search?: string;
  genre?: string;
  tags?: string[];
  bpmRange?: [number, number];
  durationRange?: [number, number];
  isFree?: boolean;
  isFeatured?: boolean;
  sortBy?: SoundSort;
}

export const DISCOVER_PAGE_SIZE = 24;

/** The columns a search looks in. */
const SEARCHED_COLUMNS = ['title', 'artist', 'description'];

/**
 * A LIKE pattern matching the text literally anywhere. The grammar reads every `*` as "any run of
 * characters" and has no escape for it, so a typed `*` matches any one character instead.
 */
function containsPattern(text: string): string {
  return `*${text.replace(/[\\%_]/g, (c) => `\\${c}`).replace(/\*/g, '_')}*`;
}

/** A value of a logic list: double-quoted, with backslashes and double quotes escaped. */
function quoted(value: string): string {
  return `"${value.replace(/[\\"]/g, (c) => `\\${c}`)}"`;
}

/**
 * The `or` filter of a search ("title.ilike."*…*",artist.ilike…,description.ilike…"), or null
 * when there is nothing to search for.
 */
export function searchFilter(search: string | undefined): string | null {
  const text = search?.trim();
  if (!text) return null;
  const value = quoted(containsPattern(text));
  return SEARCHED_COLUMNS.map((column) => `${column}.ilike.${value}`).join(',');
}

/** The rows of page `page` (from 0) as the inclusive index range the table interface takes. */
export function pageRange(page: number, size = DISCOVER_PAGE_SIZE): [from: number, to: number] {
  return [page * size, page * size + size - 1];
}
