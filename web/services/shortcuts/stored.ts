import type { ShortcutDefinition } from './definitions';

/** One stored customisation; the stored list holds one per shortcut. */
export interface StoredShortcut {
  id: string;
  keys: string[];
  enabled: boolean;
}

export interface Customisation {
  keys?: string[];
  enabled?: boolean;
}

function readKeys(value: unknown): string[] | undefined {
  if (!Array.isArray(value) || value.length === 0) return undefined;
  return value.every((step) => typeof step === 'string' && step.trim() !== '') ? (value as string[]) : undefined;
}

/**
 * Reads a stored list defensively: object entries with a text id only; keys kept when they are a
 * non-empty list of non-empty texts, `enabled` when it is a boolean.
 */
export function readStoredList(value: unknown): Map<string, Customisation> {
  const entries = new Map<string, Customisation>();
  if (!Array.isArray(value)) return entries;
  for (const entry of value) {
    if (typeof entry !== 'object' || entry === null || Array.isArray(entry)) continue;
    const { id, keys, enabled } = entry as Record<string, unknown>;
    if (typeof id !== 'string' || !id) continue;
    const customisation: Customisation = {};
    const validKeys = readKeys(keys);
    if (validKeys) customisation.keys = [...validKeys];
    if (typeof enabled === 'boolean') customisation.enabled = enabled;
    entries.set(id, customisation);
  }
  return entries;
}

export function applyCustomisation(
  definition: ShortcutDefinition,
  customisation: Customisation | undefined,
): ShortcutDefinition {
  if (!customisation) return definition;
  return {
    ...definition,
    keys: customisation.keys ? [...customisation.keys] : definition.keys,
    enabled: customisation.enabled ?? definition.enabled,
  };
}

/** The list to store: every listed shortcut, plus kept entries of shortcuts not registered yet. */
export function toStoredList(
  shortcuts: readonly ShortcutDefinition[],
  unlisted: ReadonlyMap<string, Customisation> = new Map(),
): StoredShortcut[] {
  const listed = shortcuts.map(({ id, keys, enabled }) => ({ id, keys: [...keys], enabled: enabled ?? true }));
  const ids = new Set(listed.map((entry) => entry.id));
  const kept = [...unlisted]
    .filter(([id, entry]) => !ids.has(id) && entry.keys)
    .map(([id, entry]) => ({ id, keys: [...(entry.keys ?? [])], enabled: entry.enabled ?? true }));
  return [...listed, ...kept];
}

/** Local storage key of the stored list; a signed-in user's copy is kept apart from everyone else's. */
export function localStorageKey(userId: string | undefined): string {
  return userId ? `keyboard-shortcuts:${userId}` : 'keyboard-shortcuts';
}
