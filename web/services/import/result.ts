/**
 * Outcomes of the import readers as values. A reader answers `{ ok: true, value }` or `{ ok: false, error }`
 * with the error's name and the exact sentence shown to the user; it never throws for bad input.
 */

export type ImportErrorName =
  'ReadError' | 'ZipError' | 'GzipError' | 'XmlError' | 'PlistError' | 'DawImportError' | 'UnsupportedDawFormatError';

export interface ImportError {
  name: ImportErrorName;
  message: string;
  /** What the user can do instead; only unsupported formats carry one. */
  hint?: string;
}

export type Result<T> = { ok: true; value: T } | { ok: false; error: ImportError };

export function ok<T>(value: T): Result<T> {
  return { ok: true, value };
}

export function failed(name: ImportErrorName, message: string, hint?: string): { ok: false; error: ImportError } {
  return { ok: false, error: hint === undefined ? { name, message } : { name, message, hint } };
}

/**
 * Thrown inside a reader to leave a deep walk at once; `attempt` at the reader's edge turns it into a
 * value. Any other exception is a fault of the reader and passes through (the fuzz target looks for them).
 */
export class ReaderFailure extends Error {
  constructor(readonly error: ImportError) {
    super(error.message);
  }
}

export function fail(name: ImportErrorName, message: string): never {
  throw new ReaderFailure({ name, message });
}

export function attempt<T>(read: () => T): Result<T> {
  try {
    return ok(read());
  } catch (error) {
    if (error instanceof ReaderFailure) return { ok: false, error: error.error };
    throw error;
  }
}

export async function attemptAsync<T>(read: () => Promise<T>): Promise<Result<T>> {
  try {
    return ok(await read());
  } catch (error) {
    if (error instanceof ReaderFailure) return { ok: false, error: error.error };
    throw error;
  }
}
