/**
 * The backend on a PostgreSQL server against the embedded database, in the same run: the project
 * list and the conditional update through supabase-js, in turn on each; then fifty clients
 * listing and saving for a few seconds against one backend process on the server, and against
 * two processes sharing it.
 */
import type { SupabaseClient } from '@supabase/supabase-js';
import { cp, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startBackend } from '../src/index.js';
import { connect, startBackendProcess, templateFolder, type BackendProcess } from '../tests/harness.js';
import { startPostgres } from '../tests/postgres-server.js';
import { report, timeInTurn } from './measure.js';

const ROUNDS = 500;
const CLIENTS = 50;
const LOAD_SECONDS = 5;

/** A signed-in user with a project list, and the two calls measured. */
async function workload(url: string, anonKey: string, name: string) {
  const client = connect(url, anonKey);
  const { data, error } = await client.auth.signUp({ email: `${name}@example.test`, password: 'bench password' });
  if (error) throw error;
  const tracks = Array.from({ length: 8 }, (_, i) => ({ id: `t${i}`, clips: [{ id: `c${i}`, startTime: i }] }));
  const inserted = await client
    .from('projects')
    .insert(Array.from({ length: 50 }, (_, i) => ({ user_id: data.user!.id, name: `Project ${i}`, tracks })))
    .select('id');
  if (inserted.error) throw inserted.error;
  return {
    client,
    list: (as: SupabaseClient = client) =>
      as.from('projects').select('id,name,updated_at,bpm,tracks').order('updated_at', { ascending: false }).limit(50),
    /** Loads the version and saves against it; a save another client won first matches nothing. */
    save: async (as: SupabaseClient = client, index = 0) => {
      const id = inserted.data[index % inserted.data.length]!.id as string;
      const loaded = await as.from('projects').select('version').eq('id', id).single();
      await as.from('projects').update({ name: 'Saved' }).eq('id', id).eq('version', loaded.data!.version);
    },
  };
}

/** Requests per second that CLIENTS clients, spread over the addresses, complete in LOAD_SECONDS. */
async function throughput(sessions: SupabaseClient[], work: Awaited<ReturnType<typeof workload>>): Promise<number> {
  let done = 0;
  const until = performance.now() + LOAD_SECONDS * 1000;
  await Promise.all(
    Array.from({ length: CLIENTS }, async (_, n) => {
      const as = sessions[n % sessions.length]!;
      while (performance.now() < until) {
        await work.list(as);
        await work.save(as, n);
        done += 3;
      }
    }),
  );
  return done / LOAD_SECONDS;
}

export async function benchDatabases(): Promise<void> {
  const server = await startPostgres();
  const folders: string[] = [];
  const folder = async () => {
    folders.push(await mkdtemp(join(tmpdir(), 'quorvale-bench-databases-')));
    return folders.at(-1)!;
  };
  const processes: BackendProcess[] = [];
  try {
    await server.admin('create database bench');
    const databaseUrl = server.url('bench');
    const onServer = await startBackend({ port: 0, dataDir: await folder(), databaseUrl });
    const embeddedDir = await folder();
    await cp(await templateFolder(), embeddedDir, { recursive: true });
    const embedded = await startBackend({ port: 0, dataDir: embeddedDir });
    try {
      const viaServer = await workload(onServer.url, onServer.anonKey, 'server');
      const viaEmbedded = await workload(embedded.url, embedded.anonKey, 'embedded');
      const [serverList, embeddedList] = await timeInTurn(ROUNDS, [() => viaServer.list(), () => viaEmbedded.list()]);
      const [serverSave, embeddedSave] = await timeInTurn(ROUNDS, [() => viaServer.save(), () => viaEmbedded.save()]);
      report(
        `backend databases: ${ROUNDS} rounds each through supabase-js; milliseconds; ratio = PostgreSQL server ÷ embedded`,
        [
          { name: 'project list (50 rows)', measured: serverList!, baseline: embeddedList! },
          { name: 'conditional update (load + save)', measured: serverSave!, baseline: embeddedSave! },
        ],
      );
    } finally {
      await Promise.all([onServer.stop(), embedded.stop()]);
    }

    // Separate processes, so that two of them have two event loops.
    const shared = await folder();
    const first = await startBackendProcess(shared, databaseUrl);
    processes.push(first);
    const second = await startBackendProcess(shared, databaseUrl);
    processes.push(second);
    const work = await workload(first.url, first.anonKey, 'load');
    const { session } = (await work.client.auth.getSession()).data;
    const sessionOn = async (backend: BackendProcess) => {
      const client = connect(backend.url, backend.anonKey);
      await client.auth.setSession(session!);
      return client;
    };
    const one = await throughput([await sessionOn(first)], work);
    const two = await throughput([await sessionOn(first), await sessionOn(second)], work);
    console.log(
      `backend throughput: ${CLIENTS} clients listing and saving for ${LOAD_SECONDS} s on one PostgreSQL server: ` +
        `one process ${one.toFixed(0)} requests/s, two processes ${two.toFixed(0)} requests/s (×${(two / one).toFixed(2)})`,
    );
  } finally {
    await Promise.all(processes.map((backend) => backend.stop()));
    await server.stop();
    for (const made of folders) await rm(made, { recursive: true, force: true });
  }
}
