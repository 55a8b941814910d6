import { readdir, readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { schemaDir } from '../paths.js';

export type Role = 'anon' | 'authenticated' | 'service_role';

/** The verified claims of a caller; `sub` is absent for the anonymous role. */
export interface Claims {
  role: Role;
  sub?: string;
  email?: string;
  [claim: string]: unknown;
}

/** What a unit of work may do inside its transaction, whichever database runs it. */
export interface Queryable {
  query<T>(sql: string, params?: unknown[]): Promise<{ rows: T[] }>;
  /** Runs statements without parameters (several at once, separated by semicolons). */
  exec(sql: string): Promise<unknown>;
}

/** The one row a statement that always yields a row (an insert, a lookup just made) returned. */
export function firstRow<T>(rows: T[]): T {
  const row = rows[0];
  if (row === undefined) throw new Error('the statement returned no row');
  return row;
}

/** Held while the migrations run, so that processes starting together apply each file once. */
const MIGRATION_LOCK = 7_303_001;

/**
 * The service's database: every unit of work is one transaction, run under the caller's own
 * role. The embedded database and a PostgreSQL server differ only in how a transaction is run
 * and how messages reach the other processes sharing the database.
 */
export abstract class Database {
  /** Whether other processes may change the data too, so that no answer can be kept for later. */
  abstract readonly sharedByProcesses: boolean;

  protected abstract transaction<T>(work: (tx: Queryable) => Promise<T>): Promise<T>;

  /**
   * Sends `message` to every subscriber of `channel` in every process on this database, this
   * one included, in the order sent. Messages above 7,000 bytes are refused by PostgreSQL.
   */
  abstract publish(channel: string, message: string): Promise<void>;

  abstract subscribe(channel: string, deliver: (message: string) => void): Promise<void>;

  abstract close(): Promise<void>;

  /** Runs `work` as the caller: their role, and their claims for auth.uid() and the policies. */
  asCaller<T>(claims: Claims, work: (tx: Queryable) => Promise<T>): Promise<T> {
    return this.transaction(async (tx) => {
      // The role is one of three fixed names (checked when the token was verified), never text
      // from the request; the claims travel as a parameter.
      await tx.exec(`set local role ${roleIdentifier(claims.role)}`);
      await tx.query(`select set_config('request.jwt.claims', $1, true)`, [JSON.stringify(claims)]);
      return work(tx);
    });
  }

  /** Runs `work` as the service itself, for accounts, the object index and other internals. */
  asService<T>(work: (tx: Queryable) => Promise<T>): Promise<T> {
    return this.transaction(work);
  }

  /** Applies the migrations of schema/platform and then schema/app that are not applied yet. */
  protected migrate(): Promise<void> {
    return this.transaction(async (tx) => {
      await tx.query('select pg_advisory_xact_lock($1)', [MIGRATION_LOCK]);
      await tx.exec(`
        create schema if not exists quorvale_meta;
        create table if not exists quorvale_meta.migrations (
          name text primary key,
          applied_at timestamptz not null default now()
        );`);
      const applied = new Set(
        (await tx.query<{ name: string }>('select name from quorvale_meta.migrations')).rows.map((r) => r.name),
      );
      for (const group of ['platform', 'app']) {
        const folder = join(schemaDir, group);
        const files = (await readdir(folder)).filter((f) => f.endsWith('.sql')).sort();
        for (const file of files) {
          const name = `${group}/${file}`;
          if (applied.has(name)) continue;
          await tx.exec(await readFile(join(folder, file), 'utf8'));
          await tx.query('insert into quorvale_meta.migrations (name) values ($1)', [name]);
        }
      }
    });
  }
}

function roleIdentifier(role: Role): string {
  switch (role) {
    case 'anon':
      return 'anon';
    case 'authenticated':
      return 'authenticated';
    case 'service_role':
      return 'service_role';
  }
}
