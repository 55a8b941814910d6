import { PGlite, type Transaction } from '@electric-sql/pglite';
import { mkdir, readdir, readFile } from 'node:fs/promises';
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

export type Queryable = Pick<Transaction, 'query' | 'exec'>;

/** The one row a statement that always yields a row (an insert, a lookup just made) returned. */
export function firstRow<T>(rows: T[]): T {
  const row = rows[0];
  if (row === undefined) throw new Error('the statement returned no row');
  return row;
}

/**
 * The embedded database. PGlite is a single connection, so every unit of work is one
 * transaction and PGlite queues them; callers' work always runs under their own role.
 */
export class Database {
  private constructor(readonly pg: PGlite) {}

  static async open(folder: string): Promise<Database> {
    await mkdir(folder, { recursive: true });
    const pg = new PGlite(folder);
    await pg.waitReady;
    const db = new Database(pg);
    await db.migrate();
    return db;
  }

  /** Runs `work` as the caller: their role, and their claims for auth.uid() and the policies. */
  asCaller<T>(claims: Claims, work: (tx: Queryable) => Promise<T>): Promise<T> {
    return this.pg.transaction(async (tx) => {
      // The role is one of three fixed names (checked when the token was verified), never text
      // from the request; the claims travel as a parameter.
      await tx.exec(`set local role ${roleIdentifier(claims.role)}`);
      await tx.query(`select set_config('request.jwt.claims', $1, true)`, [JSON.stringify(claims)]);
      return work(tx);
    });
  }

  /** Runs `work` as the service itself, for accounts, the object index and other internals. */
  asService<T>(work: (tx: Queryable) => Promise<T>): Promise<T> {
    return this.pg.transaction(work);
  }

  async close(): Promise<void> {
    if (!this.pg.closed) await this.pg.close();
  }

  /** Applies the migrations of schema/platform and then schema/app that are not applied yet. */
  private async migrate(): Promise<void> {
    await this.pg.exec(`
      create schema if not exists quorvale_meta;
      create table if not exists quorvale_meta.migrations (
        name text primary key,
        applied_at timestamptz not null default now()
      );`);
    const applied = new Set(
      (await this.pg.query<{ name: string }>('select name from quorvale_meta.migrations')).rows.map((r) => r.name),
    );
    for (const group of ['platform', 'app']) {
      const folder = join(schemaDir, group);
      const files = (await readdir(folder)).filter((f) => f.endsWith('.sql')).sort();
      for (const file of files) {
        const name = `${group}/${file}`;
        if (applied.has(name)) continue;
        const sql = await readFile(join(folder, file), 'utf8');
        await this.pg.transaction(async (tx) => {
          await tx.exec(sql);
          await tx.query('insert into quorvale_meta.migrations (name) values ($1)', [name]);
        });
      }
    }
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
