/**
 * Generations sent but not yet answered, kept in local storage so a reload or a lost connection
 * can find their outcome instead of sending the request again. Entries older than 24 hours are
 * ignored, and dropped at the next write.
 */
import { localStore, type KeyValueStore } from '../browserStorage/localStore';
import { isRecord } from '../readers';

export const PENDING_GENERATIONS_KEY = 'quorvale_pending_generations_v1';
export const PENDING_LIFETIME_MS = 24 * 60 * 60 * 1000;

export interface PendingGeneration {
  userId: string;
  requestId: string;
  prompt: string;
  /** Milliseconds since the epoch. */
  startedAt: number;
}

function isPending(value: unknown, now: number): value is PendingGeneration {
  if (!isRecord(value)) return false;
  const { userId, requestId, prompt, startedAt } = value;
  return (
    typeof userId === 'string' &&
    typeof requestId === 'string' &&
    typeof prompt === 'string' &&
    typeof startedAt === 'number' &&
    now - startedAt < PENDING_LIFETIME_MS
  );
}

export function createPendingGenerations(
  storage: () => KeyValueStore | undefined = localStore,
  now: () => number = Date.now,
) {
  /** Every live entry, of any user. */
  const readAll = (): PendingGeneration[] => {
    try {
      const value: unknown = JSON.parse(storage()?.getItem(PENDING_GENERATIONS_KEY) ?? '[]');
      const at = now();
      return Array.isArray(value) ? value.filter((entry) => isPending(entry, at)) : [];
    } catch {
      return [];
    }
  };
  const write = (entries: PendingGeneration[]) => {
    try {
      storage()?.setItem(PENDING_GENERATIONS_KEY, JSON.stringify(entries));
    } catch {
      // A full or blocked storage only loses the reload safety net, never the generation.
    }
  };
  return {
    read: (userId: string) => readAll().filter((entry) => entry.userId === userId),
    add(entry: PendingGeneration) {
      write([...readAll().filter((other) => other.requestId !== entry.requestId), entry]);
    },
    remove(requestId: string) {
      write(readAll().filter((entry) => entry.requestId !== requestId));
    },
  };
}

export type PendingGenerations = ReturnType<typeof createPendingGenerations>;

export const pendingGenerations = createPendingGenerations();
