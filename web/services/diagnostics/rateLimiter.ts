/**
 * Sliding-window limits on reports: a flood of one fault, or of everything, costs at most a few
 * records a minute; what is refused is counted, not sent.
 */
export interface RateLimits {
  windowMs: number;
  total: number;
  perKey: number;
  /** Above this many tracked keys, those with no time left in the window are forgotten. */
  maxKeys: number;
}

export const REPORT_LIMITS: RateLimits = { windowMs: 60_000, total: 40, perKey: 5, maxKeys: 200 };

export function createRateLimiter(limits: RateLimits = REPORT_LIMITS) {
  let all: number[] = [];
  const byKey = new Map<string, number[]>();
  const recent = (times: number[], now: number) => times.filter((t) => now - t < limits.windowMs);

  return {
    /** Whether a record with this key may go now; an allowed one is counted. */
    allow(key: string, now: number): boolean {
      all = recent(all, now);
      const times = recent(byKey.get(key) ?? [], now);
      if (all.length >= limits.total || times.length >= limits.perKey) {
        byKey.set(key, times);
        return false;
      }
      all.push(now);
      byKey.set(key, [...times, now]);
      if (byKey.size > limits.maxKeys) {
        for (const [k, t] of byKey) if (recent(t, now).length === 0) byKey.delete(k);
      }
      return true;
    },
  };
}
