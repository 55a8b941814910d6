import { describe, expect, it } from 'vitest';
import { createPendingGenerations, PENDING_GENERATIONS_KEY } from './pendingGenerations';

const HOUR = 60 * 60 * 1000;
const NOW = Date.UTC(2026, 11, 14, 12);

function memoryStorage(initial?: string) {
  const values = new Map<string, string>(initial === undefined ? [] : [[PENDING_GENERATIONS_KEY, initial]]);
  return {
    values,
    getItem: (key: string) => values.get(key) ?? null,
    setItem: (key: string, value: string) => void values.set(key, value),
  };
}

const entry = (requestId: string, startedAt: number, userId = 'u1') => ({ userId, requestId, prompt: 'p', startedAt });

describe('pending generations', () => {
  it('ignores an entry started 25 hours ago and drops it at the next write', () => {
    const storage = memoryStorage(JSON.stringify([entry('old', NOW - 25 * HOUR), entry('fresh', NOW - 23 * HOUR)]));
    const pending = createPendingGenerations(
      () => storage,
      () => NOW,
    );
    expect(pending.read('u1').map((e) => e.requestId)).toEqual(['fresh']);
    pending.add(entry('new', NOW));
    const stored = JSON.parse(storage.values.get(PENDING_GENERATIONS_KEY) ?? '') as { requestId: string }[];
    expect(stored.map((e) => e.requestId)).toEqual(['fresh', 'new']);
  });

  it("reads only the user's entries with text request ids; unreadable values read as empty", () => {
    const mixed = [entry('a', NOW), entry('b', NOW, 'u2'), { ...entry('c', NOW), requestId: 7 }, 'junk', null];
    expect(
      createPendingGenerations(
        () => memoryStorage(JSON.stringify(mixed)),
        () => NOW,
      ).read('u1'),
    ).toEqual([entry('a', NOW)]);
    for (const text of ['{not json', '{"a":1}', 'null']) {
      expect(
        createPendingGenerations(
          () => memoryStorage(text),
          () => NOW,
        ).read('u1'),
      ).toEqual([]);
    }
  });

  it('adding replaces an entry with the same request id; removing filters it out', () => {
    const storage = memoryStorage();
    const pending = createPendingGenerations(
      () => storage,
      () => NOW,
    );
    pending.add(entry('a', NOW - HOUR));
    pending.add(entry('b', NOW));
    pending.add({ ...entry('a', NOW), prompt: 'again' });
    expect(pending.read('u1').map((e) => [e.requestId, e.prompt])).toEqual([
      ['b', 'p'],
      ['a', 'again'],
    ]);
    pending.remove('b');
    expect(pending.read('u1').map((e) => e.requestId)).toEqual(['a']);
  });

  it('storage that throws or is missing loses nothing but the entries', () => {
    const broken = {
      getItem: () => {
        throw new Error('blocked');
      },
      setItem: () => {
        throw new Error('full');
      },
    };
    const pending = createPendingGenerations(
      () => broken,
      () => NOW,
    );
    expect(() => pending.add(entry('a', NOW))).not.toThrow();
    expect(pending.read('u1')).toEqual([]);
    expect(
      createPendingGenerations(
        () => undefined,
        () => NOW,
      ).read('u1'),
    ).toEqual([]);
  });
});
