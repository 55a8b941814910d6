import { createHash, randomBytes } from 'node:crypto';
import { firstRow, type Database } from '../db/database.js';

export function sha256(text: string): string {
  return createHash('sha256').update(text).digest('base64url');
}

export function newOpaqueToken(): string {
  return randomBytes(32).toString('base64url');
}

export type RefreshOutcome =
  | { kind: 'refreshed'; userId: string; sessionId: string; refreshToken: string }
  | { kind: 'unknown' }
  | { kind: 'reused' };

/**
 * Sign-in sessions and their rotating refresh tokens. A refresh token works once; presenting
 * a used one again ends the whole session, since someone else may hold a copy.
 */
export class Sessions {
  /**
   * Sessions known to be alive or ended, when this process is the only one that can end them
   * (the embedded database); otherwise every check asks the database. Access tokens of ended
   * sessions are refused.
   */
  private readonly alive = new Map<string, boolean>();

  constructor(private readonly db: Database) {}

  private remember(sessionId: string, alive: boolean): void {
    if (!this.db.sharedByProcesses) this.alive.set(sessionId, alive);
  }

  async create(userId: string): Promise<{ sessionId: string; refreshToken: string }> {
    const refreshToken = newOpaqueToken();
    const sessionId = await this.db.asService(async (tx) => {
      const session = await tx.query<{ id: string }>('insert into auth.sessions (user_id) values ($1) returning id', [
        userId,
      ]);
      const id = firstRow(session.rows).id;
      await tx.query('insert into auth.refresh_tokens (token_hash, session_id) values ($1, $2)', [
        sha256(refreshToken),
        id,
      ]);
      return id;
    });
    this.remember(sessionId, true);
    return { sessionId, refreshToken };
  }

  async refresh(refreshToken: string): Promise<RefreshOutcome> {
    const next = newOpaqueToken();
    const outcome = await this.db.asService(async (tx): Promise<RefreshOutcome> => {
      const found = await tx.query<{ session_id: string; revoked: boolean; user_id: string }>(
        `select t.session_id, t.revoked, s.user_id from auth.refresh_tokens t
           join auth.sessions s on s.id = t.session_id where t.token_hash = $1
           for update of t`,
        [sha256(refreshToken)],
      );
      const row = found.rows[0];
      if (!row) return { kind: 'unknown' };
      if (row.revoked) {
        await tx.query('delete from auth.sessions where id = $1', [row.session_id]);
        return { kind: 'reused' };
      }
      await tx.query('update auth.refresh_tokens set revoked = true where token_hash = $1', [sha256(refreshToken)]);
      await tx.query('insert into auth.refresh_tokens (token_hash, session_id) values ($1, $2)', [
        sha256(next),
        row.session_id,
      ]);
      await tx.query('update auth.sessions set refreshed_at = now() where id = $1', [row.session_id]);
      return { kind: 'refreshed', userId: row.user_id, sessionId: row.session_id, refreshToken: next };
    });
    if (outcome.kind === 'reused') this.alive.clear();
    return outcome;
  }

  /** Ends this session ("local"), all of the user's ("global") or all but this one ("others"). */
  async end(userId: string, sessionId: string, scope: 'local' | 'global' | 'others'): Promise<void> {
    await this.db.asService(async (tx) => {
      if (scope === 'local') await tx.query('delete from auth.sessions where id = $1', [sessionId]);
      else if (scope === 'global') await tx.query('delete from auth.sessions where user_id = $1', [userId]);
      else await tx.query('delete from auth.sessions where user_id = $1 and id <> $2', [userId, sessionId]);
    });
    this.alive.clear();
  }

  async isAlive(sessionId: string): Promise<boolean> {
    const known = this.alive.get(sessionId);
    if (known !== undefined) return known;
    const found = await this.db.asService((tx) => tx.query('select 1 from auth.sessions where id = $1', [sessionId]));
    const alive = found.rows.length === 1;
    this.remember(sessionId, alive);
    return alive;
  }
}
