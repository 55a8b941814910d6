import { randomUUID } from 'node:crypto';
import { readdir, rm, stat } from 'node:fs/promises';
import { join } from 'node:path';

const SUFFIX = '.partial';

/** Where an upload is written before it is moved into place beside its object's file. */
export function partialFile(file: string): string {
  return `${file}.${randomUUID()}${SUFFIX}`;
}

/**
 * Removes uploads a crash left half-written: all of them when this process alone uses the folder,
 * else only those untouched for `olderThanMs`, since another process may be writing the rest.
 */
export async function removePartialFiles(folder: string, olderThanMs: number): Promise<void> {
  const entries = await readdir(folder, { recursive: true, withFileTypes: true }).catch((error: unknown) => {
    if ((error as NodeJS.ErrnoException).code === 'ENOENT') return [];
    throw error;
  });
  const now = Date.now();
  for (const entry of entries) {
    if (!entry.isFile() || !entry.name.endsWith(SUFFIX)) continue;
    const file = join(entry.parentPath, entry.name);
    if (olderThanMs > 0 && now - (await stat(file)).mtimeMs < olderThanMs) continue;
    await rm(file, { force: true });
  }
}
