import { describe, expect, it } from 'vitest';
import { LOCK_HOLD_MS, lockTrack, pruneLocks, unlockTrack, type TrackLocks } from './locks';

/** Who holds a track at `now`, as the session sees it after pruning. */
const lockHolder = (locks: TrackLocks, trackId: string, now: number) => pruneLocks(locks, now)[trackId]?.userId ?? null;

describe('track locks', () => {
  it('hold for 30 seconds unless renewed', () => {
    const locks = lockTrack({}, 't1', 'ana', 1000);
    expect(lockHolder(locks, 't1', 1000 + LOCK_HOLD_MS - 1)).toBe('ana');
    expect(lockHolder(locks, 't1', 1000 + LOCK_HOLD_MS)).toBeNull();
    const renewed = lockTrack(locks, 't1', 'ana', 20_000);
    expect(lockHolder(renewed, 't1', 1000 + LOCK_HOLD_MS + 5000)).toBe('ana');
    expect(lockHolder(renewed, 't1', 20_000 + LOCK_HOLD_MS)).toBeNull();
  });

  it('are not taken over while they hold, and can be taken once run out', () => {
    const locks = lockTrack({}, 't1', 'ana', 0);
    expect(lockTrack(locks, 't1', 'ben', LOCK_HOLD_MS - 1)).toBe(locks);
    expect(lockHolder(lockTrack(locks, 't1', 'ben', LOCK_HOLD_MS), 't1', LOCK_HOLD_MS)).toBe('ben');
  });

  it('end when their holder unlocks, and only then', () => {
    const locks = lockTrack({}, 't1', 'ana', 0);
    expect(unlockTrack(locks, 't1', 'ben')).toBe(locks);
    expect(lockHolder(unlockTrack(locks, 't1', 'ana'), 't1', 1)).toBeNull();
  });

  it('of a user who leaves are released, and run-out ones pruned', () => {
    let locks = lockTrack({}, 't1', 'ana', 0);
    locks = lockTrack(locks, 't2', 'ana', 0);
    locks = lockTrack(locks, 't3', 'ben', 10_000);
    expect(lockHolder(locks, 't2', 5)).toBe('ana');
    expect(Object.keys(pruneLocks(locks, 5, 'ana'))).toEqual(['t3']);
    expect(Object.keys(pruneLocks(locks, LOCK_HOLD_MS))).toEqual(['t3']);
    expect(pruneLocks(locks, 5)).toBe(locks);
  });
});
