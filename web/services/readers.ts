/**
 * Readers for data from outside: stored rows, files, the native engine, plug-in host records.
 * Each takes `unknown` and answers with a value of the asked-for kind or a fallback, never
 * throws; the rules of a particular record (defaults, clamps) live with that record's reader.
 */

export type Fields = Record<string, unknown>;

export function isRecord(value: unknown): value is Fields {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** The object, or undefined for anything else (arrays and null included). */
export function readRecord(value: unknown): Fields | undefined {
  return isRecord(value) ? value : undefined;
}

export function readList(value: unknown): unknown[] {
  return Array.isArray(value) ? value : [];
}

/** The objects of a list; other items are dropped. */
export function readRecords(value: unknown): Fields[] {
  return readList(value).filter(isRecord);
}

export function readFinite(value: unknown): number | undefined {
  return typeof value === 'number' && Number.isFinite(value) ? value : undefined;
}

export function readNumber(value: unknown, fallback = 0): number {
  return readFinite(value) ?? fallback;
}

/** Any string, the empty one included. */
export function readString(value: unknown): string | undefined {
  return typeof value === 'string' ? value : undefined;
}

/** A string with something besides white space in it, as it is (not trimmed). */
export function readText(value: unknown): string | undefined {
  return typeof value === 'string' && value.trim() !== '' ? value : undefined;
}

/** The strings of a list; other items are dropped. */
export function readStrings(value: unknown): string[] {
  return readList(value).filter((item): item is string => typeof item === 'string');
}

export function readFlag(value: unknown, fallback = false): boolean {
  return typeof value === 'boolean' ? value : fallback;
}

export function readOneOf<T extends string>(value: unknown, allowed: readonly T[]): T | undefined {
  return allowed.includes(value as T) ? (value as T) : undefined;
}
