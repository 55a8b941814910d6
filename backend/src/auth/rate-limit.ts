import type { Database } from '../db/database.js';

/**
 * A sliding-window limit per key (for example sign-in attempts per e-mail address), counted in
 * the database so that every backend process sharing it enforces one limit.
 */
export class RateLimiter {
  constructor(
    private readonly db: Database,
    /** Names this limit among the others kept in the same table. */
    private readonly scope: string,
    private readonly limit: number,
    private readonly windowMs: number,
  ) {}

  /** Records an attempt and tells whether it is within the limit. */
  allow(key: string): Promise<boolean> {
    const scoped = `${this.scope}:${key}`;
    return this.db.asService(async (tx) => {
      // Attempts at one key queue here, so that two processes never both take the last one.
      await tx.query('select pg_advisory_xact_lock(hashtextextended($1, 0))', [scoped]);
      await tx.query(
        `delete from auth.rate_limit_attempts where attempted_at <= clock_timestamp() - $1 * interval '1 millisecond'`,
        [this.windowMs],
      );
      const recent = await tx.query<{ n: number }>(
        'select count(*)::int as n from auth.rate_limit_attempts where key = $1',
        [scoped],
      );
      if ((recent.rows[0]?.n ?? 0) >= this.limit) return false;
      await tx.query('insert into auth.rate_limit_attempts (key) values ($1)', [scoped]);
      return true;
    });
  }
}
