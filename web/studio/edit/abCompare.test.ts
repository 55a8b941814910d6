import { describe, expect, it } from 'vitest';
import { storeAState, toggleAB } from './abCompare';
import { applyOutcome, isRefusal } from './outcome';
import { projectWith } from '../../tests/support/testProject';

describe('A/B comparison', () => {
  it('needs a stored A state first', () => {
    expect(toggleAB(projectWith([]), false)).toEqual({ refused: 'Store A state first' });
  });

  it('stores A, then swaps tracks, master volume and master inserts back and forth', () => {
    const a = projectWith([{ id: 'track-1', volume: 0.5 }], { masterVolume: 0.6 });
    const store = storeAState(a);
    if (isRefusal(store)) throw new Error('refused');
    expect(store.notice?.title).toBe('A state stored. Press B to compare.');
    const stored = applyOutcome(a, store);
    const b = { ...stored, masterVolume: 1, tracks: stored.tracks.map((t) => ({ ...t, volume: 1 })) };

    const toA = toggleAB(b, false);
    if (isRefusal(toA)) throw new Error('refused');
    expect(toA.notice?.title).toBe('Listening to A (stored state)');
    const listeningA = applyOutcome(b, toA);
    expect([listeningA.masterVolume, listeningA.tracks[0]?.volume]).toEqual([0.6, 0.5]);
    expect(listeningA.abSnapshot?.masterVolume).toBe(1);

    const toB = toggleAB(listeningA, true);
    if (isRefusal(toB)) throw new Error('refused');
    expect(toB.notice?.title).toBe('Back to B (current mix)');
    const back = applyOutcome(listeningA, toB);
    expect([back.masterVolume, back.tracks[0]?.volume]).toEqual([1, 1]);
  });
});
