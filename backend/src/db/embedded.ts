import { PGlite } from '@electric-sql/pglite';
import { mkdir } from 'node:fs/promises';
import { Database, type Queryable } from './database.js';

/**
 * PGlite (PostgreSQL compiled to WebAssembly) in a folder of its own. It is a single connection
 * in this one process: PGlite queues the transactions, and messages never leave the process.
 */
export class EmbeddedDatabase extends Database {
  readonly sharedByProcesses = false;
  private readonly subscribers = new Map<string, ((message: string) => void)[]>();

  private constructor(private readonly pg: PGlite) {
    super();
  }

  static async open(folder: string): Promise<EmbeddedDatabase> {
    await mkdir(folder, { recursive: true });
    const pg = new PGlite(folder);
    await pg.waitReady;
    const db = new EmbeddedDatabase(pg);
    await db.migrate();
    return db;
  }

  protected transaction<T>(work: (tx: Queryable) => Promise<T>): Promise<T> {
    return this.pg.transaction(work);
  }

  publish(channel: string, message: string): Promise<void> {
    for (const deliver of this.subscribers.get(channel) ?? []) deliver(message);
    return Promise.resolve();
  }

  subscribe(channel: string, deliver: (message: string) => void): Promise<void> {
    this.subscribers.set(channel, [...(this.subscribers.get(channel) ?? []), deliver]);
    return Promise.resolve();
  }

  async close(): Promise<void> {
    if (!this.pg.closed) await this.pg.close();
  }
}
