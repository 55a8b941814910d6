/**
 * A `ProjectBundle`: everything the user handed over (picked files, a dropped folder, a ZIP), as entries
 * with normalised relative paths whose bytes are read only when asked for. Junk that file managers leave
 * behind never enters, and a folder that wraps everything is stripped so that paths start inside it.
 */
import type { Result } from '../result';

export interface BundleEntry {
  /** Relative to the bundle root, "/"-separated, normalised. */
  path: string;
  /** The last path segment. */
  name: string;
  size: number;
  read(): Promise<Result<Uint8Array>>;
  /** The first `length` bytes (all of a shorter entry): a file is read no further. */
  readHead(length: number): Promise<Result<Uint8Array>>;
}

export interface ProjectBundle {
  /** Display name of what was handed over. */
  root: string;
  entries: BundleEntry[];
  /** More files were offered than a bundle takes. */
  truncated?: boolean;
  /** The entry at the path, compared without regard to case. */
  find(path: string): BundleEntry | undefined;
  /** The entry a media reference written by another program points at (see `resolveReference`). */
  resolve(reference: string): BundleEntry | undefined;
  /** The entries with one of the extensions (leading dots and case ignored). */
  byExt(...extensions: string[]): BundleEntry[];
}

/** At most this many entries per bundle. */
export const MAX_BUNDLE_ENTRIES = 20000;
/** Dropped folders are walked at most this many levels deep. */
export const MAX_WALK_DEPTH = 24;

/** Backslashes become "/", a leading "./" goes, and runs of "/" collapse to one. */
export function normalisePath(path: string): string {
  return path
    .replace(/\\/g, '/')
    .replace(/\/{2,}/g, '/')
    .replace(/^\.\//, '');
}

function lastSegment(path: string): string {
  return path.slice(path.lastIndexOf('/') + 1);
}

/** The lower-cased text after the last "." of the last segment; "" when there is none. */
export function extensionOf(path: string): string {
  const name = lastSegment(path);
  const dot = name.lastIndexOf('.');
  return dot === -1 ? '' : name.slice(dot + 1).toLowerCase();
}

const JUNK_NAMES = new Set(['.DS_Store', 'Icon', 'Icon\r', 'Thumbs.db']);

/** Files that file managers write beside the user's (Finder metadata, thumbnails, resource forks). */
export function isJunk(path: string): boolean {
  const name = lastSegment(path);
  return JUNK_NAMES.has(name) || name.startsWith('._') || path.includes('__MACOSX/');
}

/** An entry before its path is settled: the path as offered and a way to read it. */
export interface OfferedEntry {
  path: string;
  size: number;
  read(): Promise<Result<Uint8Array>>;
  /** Without one, the head is cut from the whole entry. */
  readHead?(length: number): Promise<Result<Uint8Array>>;
}

function headOfWhole(read: () => Promise<Result<Uint8Array>>): (length: number) => Promise<Result<Uint8Array>> {
  return async (length) => {
    const whole = await read();
    return whole.ok ? { ok: true, value: whole.value.subarray(0, length) } : whole;
  };
}

/** Removes the run of leading folders every path shares, when every path has at least two segments. */
function stripCommonRoot(paths: string[][]): string[][] {
  if (paths.length === 0 || paths.some((segments) => segments.length < 2)) return paths;
  const first = paths[0] as string[];
  let shared = 0;
  while (
    shared < first.length - 1 &&
    paths.every((segments) => shared < segments.length - 1 && segments[shared] === first[shared])
  )
    shared++;
  return shared === 0 ? paths : paths.map((segments) => segments.slice(shared));
}

/**
 * Resolves a reference to media as other programs write it: absolute, "../"-relative, either separator.
 * An exact path wins; then ever shorter suffixes of it, each as a path or as the end of one; then the
 * first entry with the same file name.
 */
function resolveReference(entries: BundleEntry[], find: (path: string) => BundleEntry | undefined, reference: string) {
  if (reference === '') return undefined;
  const path = normalisePath(reference)
    .replace(/^(\.\.\/)+/, '')
    .replace(/^\//, '');
  const exact = find(path);
  if (exact) return exact;
  const segments = path.split('/');
  for (let drop = 1; drop < segments.length; drop++) {
    const suffix = segments.slice(drop).join('/');
    const lowered = `/${suffix.toLowerCase()}`;
    const found = find(suffix) ?? entries.find((entry) => entry.path.toLowerCase().endsWith(lowered));
    if (found) return found;
  }
  const name = lastSegment(path).toLowerCase();
  return entries.find((entry) => entry.name.toLowerCase() === name);
}

export function makeBundle(root: string, offered: OfferedEntry[], truncated: boolean): ProjectBundle {
  const kept = offered
    .map((entry) => ({ ...entry, path: normalisePath(entry.path) }))
    .filter((entry) => entry.path !== '' && !isJunk(entry.path));
  const paths = stripCommonRoot(kept.map((entry) => entry.path.split('/')));
  const entries: BundleEntry[] = kept.map((entry, index) => {
    const segments = paths[index] as string[];
    return {
      path: segments.join('/'),
      name: segments[segments.length - 1] ?? '',
      size: entry.size,
      read: entry.read,
      readHead: entry.readHead ?? headOfWhole(entry.read),
    };
  });
  const byPath = new Map<string, BundleEntry>();
  for (const entry of entries) {
    const key = entry.path.toLowerCase();
    if (!byPath.has(key)) byPath.set(key, entry);
  }
  const find = (path: string): BundleEntry | undefined => byPath.get(normalisePath(path).toLowerCase());
  const bundle: ProjectBundle = {
    root,
    entries,
    find,
    resolve: (reference) => resolveReference(entries, find, reference),
    byExt: (...extensions) => {
      const wanted = new Set(extensions.map((extension) => extension.replace(/^\.+/, '').toLowerCase()));
      return entries.filter((entry) => {
        const extension = extensionOf(entry.path);
        return extension !== '' && wanted.has(extension);
      });
    },
  };
  if (truncated) bundle.truncated = true;
  return bundle;
}
