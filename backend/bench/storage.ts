/**
 * Storage reads on a database of 1,000 projects of 32 tracks, each clip naming its own object.
 * An authorised read of a project's audio (by its owner, and by a collaborator, whose access
 * comes from the project referring to the object) is timed against the same read by the
 * service's own key, which no rule checks. The authorisation check alone is also timed against a
 * substring scan of every readable project's tracks, the check an index saves.
 */
import { createClient, type SupabaseClient } from '@supabase/supabase-js';
import { decodeJwt } from 'jose';
import { WebSocket } from 'ws';
import type { Claims } from '../src/db/database.js';
import type { LocalBackend } from '../src/server.js';
import { report, timeInTurn } from './measure.js';

const PROJECTS = 1000;
const TRACKS = 32;
const SEEDED_USERS = 99;
const ROUNDS = 300;
const SCAN_ROUNDS = 100;
const AUDIO = new Uint8Array(64 * 1024).map((_, i) => i & 0xff);

/**
 * Users and projects in two set-based statements. Project n belongs to user n mod 100, the
 * benchmark's owner being user 0; every clip refers to "audio/<owner>/p<n>-t<track>.wav".
 */
const SEED = `
  with seeded as (
    insert into auth.users (email, email_confirmed_at)
      select 'seed-' || i || '@example.test', now() from generate_series(1, ${SEEDED_USERS}) i
      returning id
  ), owners as (
    select $2::uuid as id, 0 as n
    union all
    select id, row_number() over () as n from seeded
  )
  insert into public.projects (user_id, name, tracks)
  select o.id, 'Project ' || p, (
      select jsonb_agg(jsonb_build_object(
        'id', 't' || t, 'name', 'Track ' || t, 'type', 'audio', 'color', '#4f8ef7',
        'volume', 0.8, 'pan', 0, 'muted', false, 'solo', false,
        'effects', jsonb_build_array(jsonb_build_object(
          'id', 'eq-' || t, 'type', 'eq', 'enabled', true,
          'parameters', jsonb_build_object('low', 0, 'mid', -2, 'high', 1.5))),
        'clips', jsonb_build_array(jsonb_build_object(
          'id', 'c' || t, 'name', 'Take ' || t, 'startTime', t * 4, 'duration', 4,
          'fadeIn', 0, 'fadeOut', 0.05,
          'audioUrl', $1 || '/storage/v1/object/public/audio/' || o.id || '/p' || p || '-t' || t || '.wav'))))
      from generate_series(1, ${TRACKS}) t)
  from generate_series(0, ${PROJECTS - 1}) p
  join owners o on o.n = p % (${SEEDED_USERS} + 1)
  returning id, name`;

/** Authorising a read by finding the object's name anywhere in the text of the caller's projects. */
const SUBSTRING_SCAN = `
  with target (pattern) as (
    select '%/' || replace(replace(replace($1 || '/' || $2, '\\', '\\\\'), '%', '\\%'), '_', '\\_')
  )
  select exists (
    select 1 from public.projects p, target t
     where p.tracks::text like t.pattern || '"%' or p.tracks::text like t.pattern || '?%'
        or p.thumbnail_url like t.pattern) as ok`;

function client(backend: LocalBackend, key: string): SupabaseClient {
  return createClient(backend.url, key, {
    auth: { persistSession: false, autoRefreshToken: false },
    realtime: { transport: WebSocket as never },
  });
}

async function signUp(backend: LocalBackend, email: string): Promise<{ client: SupabaseClient; claims: Claims }> {
  const user = client(backend, backend.anonKey);
  const { data, error } = await user.auth.signUp({ email, password: 'bench password' });
  if (error) throw error;
  return { client: user, claims: decodeJwt(data.session!.access_token) as Claims };
}

async function download(from: SupabaseClient, path: string): Promise<void> {
  const { data, error } = await from.storage.from('audio').download(path);
  if (error) throw error;
  if (data.size !== AUDIO.byteLength) throw new Error(`read ${data.size} bytes of ${AUDIO.byteLength}`);
}

export async function benchStorage(backend: LocalBackend): Promise<void> {
  const owner = await signUp(backend, 'owner@example.test');
  const collaborator = await signUp(backend, 'collaborator@example.test');
  const outsider = await signUp(backend, 'outsider@example.test');
  const service = client(backend, backend.serviceKey);

  const seeded = performance.now();
  const projects = await backend.db.asService((tx) =>
    tx.query<{ id: string; name: string }>(SEED, [backend.url, owner.claims.sub]),
  );
  const seedSeconds = (performance.now() - seeded) / 1000;
  const project = projects.rows.find((p) => p.name === 'Project 0')!.id;
  const path = `${owner.claims.sub}/p0-t1.wav`;
  const uploaded = await owner.client.storage.from('audio').upload(path, AUDIO, { contentType: 'audio/wav' });
  if (uploaded.error) throw uploaded.error;
  const invited = await owner.client.rpc('invite_project_collaborator', {
    _project_id: project,
    _email: 'collaborator@example.test',
    _role: 'editor',
  });
  if (invited.error) throw invited.error;
  if (!(await outsider.client.storage.from('audio').download(path)).error)
    throw new Error('a user outside the project read its audio');

  const check = (claims: Claims, sql: string) => () =>
    backend.db.asCaller(claims, async (tx) => {
      const found = await tx.query<{ ok: boolean }>(sql, ['audio', path]);
      if (found.rows[0]?.ok !== true) throw new Error('the check refused a readable object');
    });
  const indexed = check(collaborator.claims, 'select public.can_read_object($1, $2) as ok');
  const scan = check(collaborator.claims, SUBSTRING_SCAN);

  const reads = [service, owner.client, collaborator.client].map((from) => () => download(from, path));
  await timeInTurn(20, reads); // warm-up
  const [byService, byOwner, byCollaborator] = (await timeInTurn(ROUNDS, reads)) as [number[], number[], number[]];
  await timeInTurn(5, [scan, indexed]);
  const [scanned, looked] = (await timeInTurn(SCAN_ROUNDS, [scan, indexed])) as [number[], number[]];

  console.log(
    `backend storage: ${PROJECTS} projects × ${TRACKS} tracks seeded in ${seedSeconds.toFixed(1)} s; ` +
      `a user outside the project is refused`,
  );
  report(
    `authorised reads of a project's ${AUDIO.byteLength / 1024} KB clip, ${ROUNDS} rounds; milliseconds; ` +
      `ratio = authorised read ÷ the same read by the service key`,
    [
      { name: 'owner (own folder)', measured: byOwner, baseline: byService },
      { name: 'collaborator (project reference)', measured: byCollaborator, baseline: byService },
    ],
  );
  report(
    `the check alone for the collaborator, on the database, ${SCAN_ROUNDS} rounds; milliseconds; ` +
      `ratio = substring scan of the readable projects' tracks ÷ indexed check`,
    [{ name: 'authorisation check', measured: scanned, baseline: looked }],
  );
}
