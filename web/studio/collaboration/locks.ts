/**
 * Track locks announced by collaborators: a lock says "I am working on this track". It holds for
 * 30 seconds unless renewed, ends when its holder unlocks or leaves, and is never taken over
 * while it holds. Pure values: the session keeps the current set.
 */

export const LOCK_HOLD_MS = 30_000;

export interface TrackLock {
  userId: string;
  expiresAt: number;
}

/** By track id. */
export type TrackLocks = Readonly<Record<string, TrackLock>>;

function held(lock: TrackLock | undefined, now: number): lock is TrackLock {
  return lock !== undefined && lock.expiresAt > now;
}

export function lockTrack(locks: TrackLocks, trackId: string, userId: string, now: number): TrackLocks {
  const current = locks[trackId];
  if (held(current, now) && current.userId !== userId) return locks;
  return { ...locks, [trackId]: { userId, expiresAt: now + LOCK_HOLD_MS } };
}

export function unlockTrack(locks: TrackLocks, trackId: string, userId: string): TrackLocks {
  if (locks[trackId]?.userId !== userId) return locks;
  return Object.fromEntries(Object.entries(locks).filter(([id]) => id !== trackId));
}

/** Drops every lock of a user who left, and every lock that has run out. */
export function pruneLocks(locks: TrackLocks, now: number, leftUserId?: string): TrackLocks {
  const kept = Object.entries(locks).filter(([, lock]) => held(lock, now) && lock.userId !== leftUserId);
  return kept.length === Object.keys(locks).length ? locks : Object.fromEntries(kept);
}
