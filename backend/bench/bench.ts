/**
 * Project list queries and conditional updates through supabase-js and HTTP, against the same
 * statements run directly on the database in the same process. Prints p50 and p99 of each and
 * their ratio, measured side by side in one run.
 */
import { createClient } from '@supabase/supabase-js';
import { decodeJwt } from 'jose';
import { cp, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { WebSocket } from 'ws';
import { join } from 'node:path';
import type { Claims } from '../src/db/database.js';
import { compileRead, findTable } from '../src/rest/compile.js';
import { parseReadQuery } from '../src/rest/syntax.js';
import { startServer } from '../src/server.js';
import { templateFolder } from '../tests/harness.js';

const ROUNDS = 1000;
const PROJECTS = 50;
const LIST_QUERY = 'select=id,name,updated_at,bpm,tracks&order=updated_at.desc&limit=50';

function percentiles(samples: number[]): { p50: number; p99: number } {
  const sorted = [...samples].sort((x, y) => x - y);
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]!;
  return { p50: at(0.5), p99: at(0.99) };
}

async function time(rounds: number, work: (i: number) => PromiseLike<unknown>): Promise<number[]> {
  const samples: number[] = [];
  for (let i = 0; i < rounds; i++) {
    const started = performance.now();
    await work(i);
    samples.push(performance.now() - started);
  }
  return samples;
}

const dataDir = await mkdtemp(join(tmpdir(), 'quorvale-backend-bench-'));
await cp(await templateFolder(), dataDir, { recursive: true });
const backend = await startServer({ port: 0, dataDir, logRequests: process.env.BENCH_LOG === '1' });
try {
  const client = createClient(backend.url, backend.anonKey, {
    auth: { persistSession: false, autoRefreshToken: false },
    realtime: { transport: WebSocket as never },
  });
  const signup = await client.auth.signUp({ email: 'bench@example.test', password: 'bench password' });
  if (signup.error) throw signup.error;
  const claims = decodeJwt(signup.data.session!.access_token) as Claims;
  const tracks = Array.from({ length: 8 }, (_, i) => ({
    id: `t${i}`,
    name: `Track ${i}`,
    clips: [{ id: `c${i}`, startTime: i, duration: 4 }],
  }));
  const inserted = await client
    .from('projects')
    .insert(Array.from({ length: PROJECTS }, (_, i) => ({ user_id: claims.sub, name: `Project ${i}`, tracks })))
    .select('id');
  if (inserted.error) throw inserted.error;
  const target = inserted.data[0]!.id as string;

  const list = compileRead(
    backend.catalog,
    findTable(backend.catalog, 'projects'),
    parseReadQuery(new URLSearchParams(LIST_QUERY)),
    false,
  );
  const results: [string, number[], number[]][] = [];

  // Warm both paths before measuring.
  await time(50, () => client.from('projects').select('id').limit(1));
  results.push([
    'project list (50 rows)',
    await time(ROUNDS, () =>
      client
        .from('projects')
        .select('id,name,updated_at,bpm,tracks')
        .order('updated_at', { ascending: false })
        .limit(50),
    ),
    await time(ROUNDS, () => backend.db.asCaller(claims, (tx) => tx.query(list.sql, list.params))),
  ]);

  let version = 1;
  const viaClient = await time(ROUNDS, async (i) => {
    const { data, error } = await client
      .from('projects')
      .update({ name: `Save ${i}`, version: version + 1 })
      .eq('id', target)
      .eq('version', version)
      .select('id, version');
    if (error || data.length !== 1) throw error ?? new Error('conditional update matched no row');
    version += 1;
  });
  const direct = await time(ROUNDS, async (i) => {
    const updated = await backend.db.asCaller(claims, (tx) =>
      tx.query(
        `update public.projects set name = $1, version = $2 where id = $3 and version = $4 returning id, version`,
        [`Save ${i}`, version + 1, target, version],
      ),
    );
    if (updated.rows.length !== 1) throw new Error('conditional update matched no row');
    version += 1;
  });
  results.push(['conditional update', viaClient, direct]);

  console.log(`backend: ${ROUNDS} rounds each; milliseconds; ratio = through supabase-js ÷ direct on the database`);
  for (const [name, http, db] of results) {
    const h = percentiles(http);
    const d = percentiles(db);
    console.log(
      `${name.padEnd(24)} p50 ${h.p50.toFixed(2)} vs ${d.p50.toFixed(2)} (×${(h.p50 / d.p50).toFixed(1)})   ` +
        `p99 ${h.p99.toFixed(2)} vs ${d.p99.toFixed(2)} (×${(h.p99 / d.p99).toFixed(1)})`,
    );
  }
} finally {
  await backend.stop();
  await rm(dataDir, { recursive: true, force: true });
}
