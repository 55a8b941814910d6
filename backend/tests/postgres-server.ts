import { execFile } from 'node:child_process';
import { chown, mkdtemp, readdir, rm } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import pg from 'pg';

const run = promisify(execFile);

/** Set for suites run by `tests/on-postgres.ts`: the server's address, naming no database. */
export const POSTGRES_SERVER_VARIABLE = 'QUORVALE_TEST_POSTGRES';
/** The migrated database each test backend's database is copied from. */
export const TEMPLATE_DATABASE = 'quorvale_template';

/** A private PostgreSQL server in a temporary folder, for tests and benchmarks. */
export interface PostgresServer {
  /** Address of one database on it, as the superuser. */
  url(database: string): string;
  /** Runs statements as the superuser on the maintenance database. */
  admin(sql: string): Promise<void>;
  stop(): Promise<void>;
}

/** The newest server programs Debian's packages installed. */
async function serverPrograms(): Promise<string> {
  const root = '/usr/lib/postgresql';
  const versions = (await readdir(root).catch(() => [] as string[])).filter((v) => /^\d+$/.test(v));
  const newest = versions.sort((a, b) => Number(b) - Number(a))[0];
  if (!newest) throw new Error(`no PostgreSQL server in ${root} (scripts/bootstrap installs it)`);
  return join(root, newest, 'bin');
}

function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer().listen(0, '127.0.0.1', () => {
      const { port } = server.address() as { port: number };
      server.close(() => resolve(port));
    });
    server.once('error', reject);
  });
}

/**
 * Creates a cluster in a fresh temporary folder and starts it on a free port of 127.0.0.1, with
 * its socket in that folder: nothing of the machine's own PostgreSQL is used or touched. The
 * server refuses to run as root, so as root it runs as the "postgres" account the packages made.
 */
export async function startPostgres(): Promise<PostgresServer> {
  const bin = await serverPrograms();
  const folder = await mkdtemp(join(tmpdir(), 'quorvale-postgres-'));
  const data = join(folder, 'data');
  const asRoot = process.getuid?.() === 0;
  if (asRoot) {
    const { stdout } = await run('id', ['-u', 'postgres']);
    const { stdout: group } = await run('id', ['-g', 'postgres']);
    await chown(folder, Number(stdout.trim()), Number(group.trim()));
  }
  const exec = (program: string, args: string[]) =>
    asRoot ? run('runuser', ['-u', 'postgres', '--', join(bin, program), ...args]) : run(join(bin, program), args);
  const port = await freePort();
  await exec('initdb', ['-D', data, '-U', 'postgres', '--auth=trust', '-E', 'UTF8', '--no-sync', '--no-instructions']);
  const settings = `-p ${port} -k ${folder} -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200`;
  await exec('pg_ctl', ['-D', data, '-o', settings, '-l', join(folder, 'log'), '-w', 'start']);
  const url = (database: string) => `postgresql://postgres@127.0.0.1:${port}/${database}`;
  return {
    url,
    async admin(sql) {
      const client = new pg.Client({ connectionString: url('postgres') });
      await client.connect();
      try {
        await client.query(sql);
      } finally {
        await client.end();
      }
    },
    async stop() {
      await exec('pg_ctl', ['-D', data, '-m', 'fast', '-w', 'stop']).catch(() => undefined);
      await rm(folder, { recursive: true, force: true });
    },
  };
}
