import { describe, expect, it } from 'vitest';
import { firstRunDue, firstRunKey, markFirstRunDone } from './firstRun';

const NOW = Date.parse('2026-12-14T12:00:00Z');
const DAY = 24 * 60 * 60 * 1000;

function memory(entries: Record<string, string> = {}) {
  const values = new Map(Object.entries(entries));
  return {
    getItem: (key: string) => values.get(key) ?? null,
    setItem: (key: string, value: string) => void values.set(key, value),
  };
}

describe('firstRunDue', () => {
  it.each([
    ['made an hour ago', new Date(NOW - 3_600_000).toISOString(), true],
    ['made six days ago', new Date(NOW - 6 * DAY).toISOString(), true],
    ['made eight days ago', new Date(NOW - 8 * DAY).toISOString(), false],
    ['of unknown age', undefined, false],
    ['with an unreadable date', 'yesterday-ish', false],
  ])('an account %s: %s', (_, created_at, due) => {
    expect(firstRunDue({ id: 'u1', created_at }, memory(), NOW)).toBe(due);
  });

  it('stays closed for that account once marked, and only for that account', () => {
    const storage = memory();
    const created_at = new Date(NOW).toISOString();
    markFirstRunDone('u1', storage);
    expect(storage.getItem(firstRunKey('u1'))).toBe('done');
    expect(firstRunDue({ id: 'u1', created_at }, storage, NOW)).toBe(false);
    expect(firstRunDue({ id: 'u2', created_at }, storage, NOW)).toBe(true);
  });

  it('stays hidden when storage cannot be read', () => {
    const broken = {
      getItem: () => {
        throw new Error('denied');
      },
    };
    expect(firstRunDue({ id: 'u1', created_at: new Date(NOW).toISOString() }, broken, NOW)).toBe(false);
  });
});
