/**
 * What every table module shares: turning a query's `{ data, error }` into rows read through the
 * shared readers, so a missing or mistyped column becomes a default and never a cast that lies.
 */
import { isRecord, type Fields } from '../readers';

/** Throws the backend's error; otherwise the returned rows that are objects, each through `read`. */
export function rowsOf<T>({ data, error }: { data: unknown; error: unknown }, read: (row: Fields) => T): T[] {
  if (error) throw error;
  return (Array.isArray(data) ? data : []).filter(isRecord).map(read);
}

/** Throws the backend's error; otherwise the one returned row through `read`, or null when there is none. */
export function rowOf<T>({ data, error }: { data: unknown; error: unknown }, read: (row: Fields) => T): T | null {
  if (error) throw error;
  return isRecord(data) ? read(data) : null;
}

/** A change that the row policies silently refused (no row touched) is an error, never reported as done. */
export class NotChangedError extends Error {
  constructor() {
    super('');
    this.name = 'NotChangedError';
  }
}

/** Throws the backend's error, or NotChangedError when no row was touched. */
export function changed({ data, error }: { data: unknown; error: unknown }): void {
  if (error) throw error;
  if (!Array.isArray(data) || data.length === 0) throw new NotChangedError();
}
