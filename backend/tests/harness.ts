import { createClient, type SupabaseClient } from '@supabase/supabase-js';
import { spawn, type ChildProcessWithoutNullStreams } from 'node:child_process';
import { createHash, randomUUID } from 'node:crypto';
import { cp, mkdtemp, readFile, readdir, rename, rm, stat } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import pg from 'pg';
import { WebSocket } from 'ws';
import { startBackend, type BackendOptions, type RunningBackend } from '../src/index.js';
import { schemaDir } from '../src/paths.js';
import { POSTGRES_SERVER_VARIABLE, TEMPLATE_DATABASE } from './postgres-server.js';

/**
 * A fresh database takes seconds to create, so one migrated template folder is made per schema
 * version and copied for every suite.
 */
export async function templateFolder(): Promise<string> {
  const hash = createHash('sha256');
  for (const group of ['platform', 'app']) {
    for (const file of (await readdir(join(schemaDir, group))).sort()) {
      hash.update(file).update(await readFile(join(schemaDir, group, file)));
    }
  }
  const folder = join(tmpdir(), `quorvale-backend-template-${hash.digest('hex').slice(0, 16)}`);
  if (
    await stat(join(folder, 'db')).then(
      () => true,
      () => false,
    )
  )
    return folder;
  const building = await mkdtemp(join(tmpdir(), 'quorvale-backend-template-building-'));
  const backend = await startBackend({ port: 0, dataDir: building });
  await backend.stop();
  try {
    await rename(building, folder);
  } catch {
    await rm(building, { recursive: true, force: true }); // another run made it meanwhile
  }
  return folder;
}

export interface TestBackend extends RunningBackend {
  /** A client as the interface makes it, signed out. */
  client(): SupabaseClient;
  /** A client with full access, for setting up and checking state. */
  admin(): SupabaseClient;
  /** Signs up a new user and returns a signed-in client and the user's id. */
  user(name?: string): Promise<{ client: SupabaseClient; id: string; email: string; password: string }>;
}

/** Set by `tests/on-postgres.ts`: the suites then run on a private PostgreSQL server. */
const postgresServer = process.env[POSTGRES_SERVER_VARIABLE];

/** Where a fresh installation keeps its data: a copy of the template folder, or of the template database. */
export async function freshInstallation(): Promise<{ dataDir: string; databaseUrl?: string; remove(): Promise<void> }> {
  const dataDir = await mkdtemp(join(tmpdir(), 'quorvale-backend-test-'));
  if (!postgresServer) {
    await cp(await templateFolder(), dataDir, { recursive: true });
    return { dataDir, remove: () => rm(dataDir, { recursive: true, force: true }) };
  }
  const name = `test_${randomUUID().replaceAll('-', '')}`;
  await adminStatement(`create database ${name} template ${TEMPLATE_DATABASE}`);
  return {
    dataDir,
    databaseUrl: new URL(name, postgresServer).href,
    async remove() {
      await rm(dataDir, { recursive: true, force: true });
      await adminStatement(`drop database if exists ${name} with (force)`);
    },
  };
}

async function adminStatement(sql: string): Promise<void> {
  const client = new pg.Client({ connectionString: new URL('postgres', postgresServer).href });
  await client.connect();
  try {
    await client.query(sql);
  } finally {
    await client.end();
  }
}

/** A client as the interface makes it, on one backend with one key. */
export function connect(url: string, key: string): SupabaseClient {
  return createClient(url, key, {
    auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
    realtime: { transport: WebSocket as never, heartbeatIntervalMs: 5000 },
  });
}

export async function startTestBackend(options: Partial<BackendOptions> = {}): Promise<TestBackend> {
  const installation = await freshInstallation();
  const { dataDir, databaseUrl } = installation;
  const backend = await startBackend({ ...options, port: 0, dataDir, databaseUrl });
  const make = (key: string) => connect(backend.url, key);
  return {
    ...backend,
    client: () => make(backend.anonKey),
    admin: () => make(backend.serviceKey),
    async user(name = 'user') {
      const email = `${name}-${randomUUID().slice(0, 8)}@example.test`;
      const password = 'correct horse battery';
      const client = make(backend.anonKey);
      const { data, error } = await client.auth.signUp({ email, password });
      if (error || !data.user) throw error ?? new Error('sign-up returned no user');
      return { client, id: data.user.id, email, password };
    },
    async stop() {
      await backend.stop();
      await installation.remove();
    },
  };
}

/** A raw request to the backend, for what the client library cannot send. */
export async function raw(
  backend: RunningBackend,
  path: string,
  init: RequestInit & { key?: string } = {},
): Promise<Response> {
  const headers = new Headers(init.headers);
  const key = init.key ?? backend.anonKey;
  if (key && !headers.has('apikey')) headers.set('apikey', key);
  return fetch(`${backend.url}${path}`, { ...init, headers });
}

const mainScript = fileURLToPath(new URL('../src/main.ts', import.meta.url));

/**
 * The start command as a service manager runs it: node with the TypeScript loader, so that the
 * server itself gets the signals. Without `databaseUrl`, on the embedded database.
 */
export function backendCommand(
  args: string[],
  databaseUrl?: string,
  env: NodeJS.ProcessEnv = {},
): ChildProcessWithoutNullStreams {
  const environment: NodeJS.ProcessEnv = { ...process.env, ...env };
  delete environment.DATABASE_URL;
  if (databaseUrl) environment.DATABASE_URL = databaseUrl;
  return spawn(process.execPath, ['--import', 'tsx', mainScript, '--port', '0', ...args], { env: environment });
}

export interface BackendProcess {
  child: ChildProcessWithoutNullStreams;
  url: string;
  anonKey: string;
  /** Everything it printed so far. */
  output(): string;
  /** Sends the signal and resolves with the exit code once it ended. */
  stop(signal?: NodeJS.Signals): Promise<number | null>;
}

/** The backend as a process of its own on the folder (and database); resolves once it answers. */
export function startBackendProcess(dataDir: string, databaseUrl?: string): Promise<BackendProcess> {
  const child = backendCommand(['--data-dir', dataDir], databaseUrl);
  let output = '';
  const ended = new Promise<number | null>((resolve) => child.once('close', resolve));
  return new Promise((resolve, reject) => {
    const read = (chunk: Buffer) => {
      output += chunk.toString();
      const url = /Local backend: (\S+)/.exec(output)?.[1];
      const anonKey = /Public key \(anon\): (\S+)/.exec(output)?.[1];
      if (!url || !anonKey) return;
      resolve({
        child,
        url,
        anonKey,
        output: () => output,
        stop: (signal = 'SIGTERM') => {
          child.kill(signal);
          return ended;
        },
      });
    };
    child.stdout.on('data', read);
    child.stderr.on('data', read);
    void ended.then((code) => reject(new Error(`the backend ended (${code}): ${output}`)));
  });
}

/** Polls `check` until it gives a value. */
export function until<T>(what: string, check: () => T | undefined, ms = 5000): Promise<T> {
  const started = Date.now();
  return new Promise((resolve, reject) => {
    const poll = () => {
      const value = check();
      if (value !== undefined) return resolve(value);
      if (Date.now() - started > ms) return reject(new Error(`timed out waiting for ${what}`));
      setTimeout(poll, 20);
    };
    poll();
  });
}
