/**
 * Project list queries and conditional updates through supabase-js and HTTP, against the same
 * statements run directly on the database in the same process.
 */
import { createClient } from '@supabase/supabase-js';
import { decodeJwt } from 'jose';
import { WebSocket } from 'ws';
import type { Claims } from '../src/db/database.js';
import { compileRead, findTable } from '../src/rest/compile.js';
import { parseReadQuery } from '../src/rest/syntax.js';
import type { LocalBackend } from '../src/server.js';
import { report, time, type Comparison } from './measure.js';

const ROUNDS = 1000;
const PROJECTS = 50;
const LIST_QUERY = 'select=id,name,updated_at,bpm,tracks&order=updated_at.desc&limit=50';

export async function benchTables(backend: LocalBackend): Promise<void> {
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
  const results: Comparison[] = [];

  // Warm both paths before measuring.
  await time(50, () => client.from('projects').select('id').limit(1));
  results.push({
    name: 'project list (50 rows)',
    measured: await time(ROUNDS, () =>
      client
        .from('projects')
        .select('id,name,updated_at,bpm,tracks')
        .order('updated_at', { ascending: false })
        .limit(50),
    ),
    baseline: await time(ROUNDS, () => backend.db.asCaller(claims, (tx) => tx.query(list.sql, list.params))),
  });

  // A save compares the version it loaded; the database counts the next one.
  let version = 1;
  const viaClient = await time(ROUNDS, async (i) => {
    const { data, error } = await client
      .from('projects')
      .update({ name: `Save ${i}` })
      .eq('id', target)
      .eq('version', version)
      .select('id, version');
    if (error || data.length !== 1) throw error ?? new Error('conditional update matched no row');
    version = data[0]!.version as number;
  });
  const direct = await time(ROUNDS, async (i) => {
    const updated = await backend.db.asCaller(claims, (tx) =>
      tx.query<{ version: number }>(
        `update public.projects set name = $1 where id = $2 and version = $3 returning id, version`,
        [`Save ${i}`, target, version],
      ),
    );
    if (updated.rows.length !== 1) throw new Error('conditional update matched no row');
    version = updated.rows[0]!.version;
  });
  results.push({ name: 'conditional update', measured: viaClient, baseline: direct });

  report(
    `backend tables: ${ROUNDS} rounds each; milliseconds; ratio = through supabase-js ÷ direct on the database`,
    results,
  );
}
