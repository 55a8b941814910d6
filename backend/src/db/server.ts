import pg from 'pg';
import { Database, type Queryable } from './database.js';

/** Notifications carry at most 8,000 bytes; longer messages go through a table. */
const NOTIFICATION_BYTES = 7_000;

/** The address without its password, for messages. */
function shown(url: URL): string {
  const safe = new URL(url.href);
  safe.password = '';
  return safe.href;
}

function parseAddress(text: string): URL {
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    throw new Error('DATABASE_URL is not an address (expected postgresql://user:password@host:port/database)');
  }
  if (url.protocol !== 'postgresql:' && url.protocol !== 'postgres:') {
    throw new Error(`DATABASE_URL names a ${url.protocol.replace(/:$/, '')} address, not postgresql://…`);
  }
  return url;
}

/**
 * A PostgreSQL server shared by any number of backend processes: a pool of connections for the
 * work, and one more that listens for the messages the processes send each other (NOTIFY).
 */
export class ServerDatabase extends Database {
  readonly sharedByProcesses = true;
  private readonly subscribers = new Map<string, ((message: string) => void)[]>();
  /** The last delivery: the next waits for it, so that messages keep their order. */
  private delivered = Promise.resolve();

  private constructor(
    private readonly pool: pg.Pool,
    private readonly listener: pg.Client,
  ) {
    super();
    listener.on('notification', (note) => {
      const text = note.payload ?? '';
      this.delivered = this.delivered
        .then(async () => {
          const message = text.startsWith('@') ? await this.relayedMessage(text.slice(1)) : text.slice(1);
          for (const deliver of this.subscribers.get(note.channel) ?? []) deliver(message);
        })
        .catch((error: unknown) => {
          process.stderr.write(`a message between processes was lost: ${String(error)}\n`);
        });
    });
  }

  /** Connects and migrates; any failure names the server and what went wrong, in one line. */
  static async open(address: string): Promise<ServerDatabase> {
    const url = parseAddress(address);
    const settings = { connectionString: url.href, connectionTimeoutMillis: 10_000 };
    const pool = new pg.Pool({ ...settings, max: 10 });
    // An idle connection the server ends (a restart, an administrator) is replaced on next use.
    pool.on('error', () => undefined);
    const listener = new pg.Client(settings);
    try {
      await listener.connect();
      listener.on('error', (error) =>
        process.stderr.write(`the database connection for messages failed: ${error.message}\n`),
      );
      const db = new ServerDatabase(pool, listener);
      await db.migrate();
      return db;
    } catch (error) {
      await Promise.allSettled([listener.end(), pool.end()]);
      const reason = error instanceof Error && error.message ? error.message : String(error);
      throw new Error(`cannot use the database at ${shown(url)}: ${reason}`, { cause: error });
    }
  }

  protected async transaction<T>(work: (tx: Queryable) => Promise<T>): Promise<T> {
    const client = await this.pool.connect();
    const tx: Queryable = {
      query: async <R>(sql: string, params?: unknown[]) => ({ rows: (await client.query(sql, params)).rows as R[] }),
      exec: (sql: string) => client.query(sql),
    };
    let broken = false;
    try {
      await client.query('begin');
      const result = await work(tx);
      await client.query('commit');
      return result;
    } catch (error) {
      await client.query('rollback').catch(() => (broken = true));
      throw error;
    } finally {
      client.release(broken);
    }
  }

  /** Short messages travel in the notification ("=" and the text), longer ones by reference ("@" and a row). */
  async publish(channel: string, message: string): Promise<void> {
    if (Buffer.byteLength(message) <= NOTIFICATION_BYTES) {
      await this.pool.query('select pg_notify($1, $2)', [channel, `=${message}`]);
      return;
    }
    await this.transaction(async (tx) => {
      await tx.query(`delete from quorvale_meta.relayed_messages where sent_at < now() - interval '1 minute'`);
      const row = await tx.query<{ id: string }>(
        'insert into quorvale_meta.relayed_messages (body) values ($1) returning id',
        [message],
      );
      await tx.query('select pg_notify($1, $2)', [channel, `@${row.rows[0]?.id}`]);
    });
  }

  private async relayedMessage(id: string): Promise<string> {
    const found = await this.pool.query<{ body: string }>(
      'select body from quorvale_meta.relayed_messages where id = $1',
      [id],
    );
    return found.rows[0]?.body ?? '';
  }

  async subscribe(channel: string, deliver: (message: string) => void): Promise<void> {
    if (!this.subscribers.has(channel)) await this.listener.query(`listen ${pg.escapeIdentifier(channel)}`);
    this.subscribers.set(channel, [...(this.subscribers.get(channel) ?? []), deliver]);
  }

  async close(): Promise<void> {
    await Promise.allSettled([this.listener.end(), this.pool.end()]);
  }
}
