import { useSyncExternalStore } from 'react';

/**
 * One store for every list of recently used items. Pushing puts an entry first (dropping older ones
 * of the same identity), keeps the list within its maximum and tells this tab ("recent-list:<key>")
 * and, through the storage event, the others.
 */
export interface RecentList<T> {
  readonly key: string;
  read(): T[];
  push(entry: T): void;
  clear(): void;
  /** Rewrites the stored list, for example without entries that no longer exist. */
  write(entries: T[]): void;
  subscribe(listener: () => void): () => void;
}

export function createRecentList<T>(options: {
  key: string;
  max: number;
  identity: (entry: T) => string;
  check?: (entry: unknown) => entry is T;
}): RecentList<T> {
  const { key, max, identity } = options;
  const check = options.check ?? ((entry: unknown): entry is T => entry !== undefined && entry !== null);
  const eventName = `recent-list:${key}`;
  // Stable snapshots for useSyncExternalStore: re-read only when the stored text changes.
  let cachedText: string | null | undefined;
  let cached: T[] = [];

  const read = (): T[] => {
    let text: string | null;
    try {
      text = localStorage.getItem(key);
    } catch {
      return [];
    }
    if (text === cachedText) return cached;
    cachedText = text;
    try {
      const value: unknown = JSON.parse(text ?? '[]');
      cached = Array.isArray(value) ? value.filter(check) : [];
    } catch {
      cached = [];
    }
    return cached;
  };

  const write = (entries: T[]) => {
    try {
      localStorage.setItem(key, JSON.stringify(entries.slice(0, max)));
    } catch (error) {
      console.warn(`Could not store ${key}:`, error);
    }
    window.dispatchEvent(new Event(eventName));
  };

  return {
    key,
    read,
    write,
    push(entry) {
      if (!check(entry)) return;
      const id = identity(entry);
      write([entry, ...read().filter((other) => identity(other) !== id)]);
    },
    clear: () => write([]),
    subscribe(listener) {
      const onStorage = (event: StorageEvent) => {
        if (event.key === key || event.key === null) listener();
      };
      window.addEventListener(eventName, listener);
      window.addEventListener('storage', onStorage);
      return () => {
        window.removeEventListener(eventName, listener);
        window.removeEventListener('storage', onStorage);
      };
    },
  };
}

export function useRecentList<T>(list: RecentList<T>): T[] {
  return useSyncExternalStore(list.subscribe, list.read, () => []);
}

const isText = (entry: unknown): entry is string => typeof entry === 'string' && entry !== '';

export const recentCommands = createRecentList<string>({
  key: 'qv_recent_commands',
  max: 5,
  identity: (id) => id,
  check: isText,
});

export interface RecentProject {
  id: string;
  name: string;
  updatedAt?: string;
  thumbnail?: string;
}

const isRecentProject = (entry: unknown): entry is RecentProject => {
  if (typeof entry !== 'object' || entry === null) return false;
  const { id, name } = entry as Record<string, unknown>;
  return isText(id) && !id.startsWith('studio-project-') && typeof name === 'string' && name.trim() !== '';
};

export const recentProjects = createRecentList<RecentProject>({
  key: 'qv_recent_projects',
  max: 8,
  identity: (project) => project.id,
  check: isRecentProject,
});

/** Sounds played in the library's player, newest first. */
export const recentlyPlayedSounds = createRecentList<string>({
  key: 'recentlyPlayedSoundIds',
  max: 20,
  identity: (id) => id,
  check: isText,
});
