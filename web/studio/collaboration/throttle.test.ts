import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { CURSOR_INTERVAL_MS, throttle } from './throttle';

beforeEach(() => vi.useFakeTimers({ now: 10_000 }));
afterEach(() => vi.useRealTimers());

describe('cursor throttling', () => {
  it('sends at most one position per 50 ms, the first at once and the latest at the end', () => {
    const sent: [number, number][] = [];
    const cursor = throttle<number>((value) => sent.push([Date.now() - 10_000, value]));
    // A move every 10 ms for 200 ms: each interval ends before the move due at that instant.
    for (let i = 0; i <= 20; i++) {
      cursor.push(i);
      vi.advanceTimersByTime(10);
    }
    vi.advanceTimersByTime(100);
    expect(sent).toEqual([
      [0, 0],
      [50, 4],
      [100, 9],
      [150, 14],
      [200, 19],
      [250, 20],
    ]);
    const gaps = sent.slice(1).map(([at], i) => at - (sent[i]?.[0] ?? 0));
    expect(Math.min(...gaps)).toBeGreaterThanOrEqual(CURSOR_INTERVAL_MS);
  });

  it('sends a move after a quiet spell at once', () => {
    const sent: number[] = [];
    const cursor = throttle<number>((value) => sent.push(value));
    cursor.push(1);
    vi.advanceTimersByTime(500);
    cursor.push(2);
    expect(sent).toEqual([1, 2]);
  });

  it('sends nothing more once cancelled', () => {
    const sent: number[] = [];
    const cursor = throttle<number>((value) => sent.push(value));
    cursor.push(1);
    cursor.push(2);
    cursor.cancel();
    vi.advanceTimersByTime(200);
    expect(sent).toEqual([1]);
  });
});
