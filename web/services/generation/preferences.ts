/**
 * What the Generate page remembers between visits: the prompt history (with pins), the settings
 * last used with each genre, and the chosen provider and kind.
 */
import { localStore, type KeyValueStore } from '../browserStorage/localStore';
import { isRecord, readFinite, readOneOf, readString } from '../readers';
import { DEFAULT_PROVIDER, GENERATION_KINDS, PROVIDER_VALUES, type GenerationKind, type Provider } from './vocabulary';

export const PREFERENCE_KEYS = {
  history: 'quorvale_prompt_history_v2',
  legacyHistory: 'quorvale_prompt_history',
  lastUsedByGenre: 'quorvale_last_used_by_genre',
  provider: 'quorvale_music_provider',
  kind: 'quorvale_generation_kind',
} as const;

export const HISTORY_LIMIT = 50;
const LEGACY_STEP_MS = 60_000;

export interface HistoryEntry {
  prompt: string;
  ts: number;
  pinned: boolean;
}

export interface GenreSettings {
  bpm?: number;
  key?: string;
  mood?: string;
  duration?: number;
}

function readHistoryEntry(value: unknown): HistoryEntry | undefined {
  if (!isRecord(value) || typeof value.prompt !== 'string' || value.prompt.trim() === '') return undefined;
  return { prompt: value.prompt, ts: readFinite(value.ts) ?? 0, pinned: value.pinned === true };
}

/** The older list of bare prompts, newest first, as history entries a minute apart. */
export function convertLegacyHistory(value: unknown, now: number): HistoryEntry[] {
  if (!Array.isArray(value)) return [];
  return value
    .filter((prompt): prompt is string => typeof prompt === 'string' && prompt.trim() !== '')
    .slice(0, HISTORY_LIMIT)
    .map((prompt, i) => ({ prompt, ts: now - i * LEGACY_STEP_MS, pinned: false }));
}

export function createGeneratePreferences(
  storage: () => KeyValueStore | undefined = localStore,
  now: () => number = Date.now,
) {
  const readJson = (key: string): unknown => {
    try {
      const text = storage()?.getItem(key);
      return text == null ? undefined : JSON.parse(text);
    } catch {
      return undefined;
    }
  };
  const write = (key: string, value: string) => {
    try {
      storage()?.setItem(key, value);
    } catch {
      // Preferences are a convenience; a full or blocked storage only forgets them.
    }
  };
  const readText = (key: string): string | undefined => {
    try {
      return storage()?.getItem(key) ?? undefined;
    } catch {
      return undefined;
    }
  };

  const history = (): HistoryEntry[] => {
    const stored = readJson(PREFERENCE_KEYS.history);
    if (stored === undefined) return convertLegacyHistory(readJson(PREFERENCE_KEYS.legacyHistory), now());
    if (!Array.isArray(stored)) return [];
    return stored.map(readHistoryEntry).filter((entry) => entry !== undefined);
  };
  const writeHistory = (entries: HistoryEntry[]) =>
    write(PREFERENCE_KEYS.history, JSON.stringify(entries.slice(0, HISTORY_LIMIT)));

  const lastUsedByGenre = (): Record<string, GenreSettings> => {
    const stored = readJson(PREFERENCE_KEYS.lastUsedByGenre);
    return isRecord(stored) ? (stored as Record<string, GenreSettings>) : {};
  };

  return {
    history,
    /** Puts the prompt first (keeping its pin), at most 50 entries. */
    remember(prompt: string) {
      const text = prompt.trim();
      if (!text) return;
      const entries = history();
      const pinned = entries.find((entry) => entry.prompt === text)?.pinned ?? false;
      writeHistory([{ prompt: text, ts: now(), pinned }, ...entries.filter((entry) => entry.prompt !== text)]);
    },
    setPinned(prompt: string, pinned: boolean) {
      writeHistory(history().map((entry) => (entry.prompt === prompt ? { ...entry, pinned } : entry)));
    },
    forget(prompt: string) {
      writeHistory(history().filter((entry) => entry.prompt !== prompt));
    },
    genreSettings(genre: string): GenreSettings {
      const stored = lastUsedByGenre()[genre];
      if (!isRecord(stored)) return {};
      const settings: GenreSettings = {};
      const bpm = readFinite(stored.bpm);
      const duration = readFinite(stored.duration);
      if (bpm !== undefined && bpm > 0) settings.bpm = bpm;
      if (duration !== undefined && duration > 0) settings.duration = duration;
      if (readString(stored.key)) settings.key = stored.key as string;
      if (readString(stored.mood)) settings.mood = stored.mood as string;
      return settings;
    },
    rememberGenreSettings(genre: string, settings: GenreSettings) {
      if (!genre) return;
      write(PREFERENCE_KEYS.lastUsedByGenre, JSON.stringify({ ...lastUsedByGenre(), [genre]: settings }));
    },
    provider: (): Provider => readOneOf(readText(PREFERENCE_KEYS.provider), PROVIDER_VALUES) ?? DEFAULT_PROVIDER,
    setProvider: (provider: Provider) => write(PREFERENCE_KEYS.provider, provider),
    kind: (): GenerationKind => readOneOf(readText(PREFERENCE_KEYS.kind), GENERATION_KINDS) ?? 'music',
    setKind: (kind: GenerationKind) => write(PREFERENCE_KEYS.kind, kind),
  };
}

export type GeneratePreferences = ReturnType<typeof createGeneratePreferences>;

export const generatePreferences = createGeneratePreferences();
