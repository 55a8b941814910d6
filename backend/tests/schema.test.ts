import { PGlite } from '@electric-sql/pglite';
import assert from 'node:assert/strict';
import { cp, mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { EmbeddedDatabase } from '../src/db/embedded.js';
import { schemaDir } from '../src/paths.js';
import { templateFolder } from './harness.js';

let folder: string;
let db: EmbeddedDatabase;

before(async () => {
  folder = await mkdtemp(join(tmpdir(), 'quorvale-schema-'));
  await cp(await templateFolder(), folder, { recursive: true });
  db = await EmbeddedDatabase.open(join(folder, 'db'));
});
after(async () => {
  await db.close();
  await rm(folder, { recursive: true, force: true });
});

test('every table of the public schema has row-level security and at least one policy', async () => {
  const tables = await db.asService((tx) =>
    tx.query<{ name: string; secured: boolean; policies: number }>(
      `select c.relname as name, c.relrowsecurity as secured,
              (select count(*)::int from pg_policies p where p.schemaname = 'public' and p.tablename = c.relname) as policies
         from pg_class c join pg_namespace n on n.oid = c.relnamespace
        where n.nspname = 'public' and c.relkind in ('r', 'p')
        order by c.relname`,
    ),
  );
  assert.ok(
    tables.rows.some((t) => t.name === 'projects'),
    'the catalogue query sees the tables',
  );
  const unguarded = tables.rows.filter((t) => !t.secured || t.policies === 0);
  assert.deepEqual(unguarded, []);
});

test('stored addresses name their objects', async () => {
  const base = 'http://127.0.0.1:54321/storage/v1/object';
  const cases: [string, string | null][] = [
    [`${base}/public/audio/u/a.wav`, 'audio/u/a.wav'],
    [`${base}/sign/sounds/u/a.wav?token=x.y.z`, 'sounds/u/a.wav'],
    [`${base}/authenticated/audio/u/a.wav#t=1`, 'audio/u/a.wav'],
    [`${base}/audio/u/a.wav`, 'audio/u/a.wav'],
    ['https://project.example.test/storage/v1/object/public/sounds/generated/u/b.mp3', 'sounds/generated/u/b.mp3'],
    ['audio/u/a.wav', 'audio/u/a.wav'],
    [`${base}/public/audio/u/with%20space%C3%A9.wav`, 'audio/u/with spaceé.wav'],
    // Escapes that are not UTF-8 text stay as written, so a save never fails on them.
    [`${base}/public/audio/u/bad%FF.wav`, 'audio/u/bad%FF.wav'],
    [`${base}/public/avatars/u/a.png`, null],
    ['https://example.test/audio/u/a.wav', null],
    ['blob:http://127.0.0.1:8080/3f2a', null],
    ['audio', null],
    ['', null],
  ];
  for (const [address, key] of cases) {
    const found = await db.asService((tx) =>
      tx.query<{ key: string | null }>('select public.storage_object_key($1) as key', [address]),
    );
    assert.equal(found.rows[0]?.key, key, address);
  }
});

test('a data folder made before object references were kept gains them when it is opened', async () => {
  const earlier = [
    'platform/0001_roles_auth_storage.sql',
    'app/0001_common.sql',
    'app/0002_teams_and_projects.sql',
    'app/0003_library.sql',
    'app/0004_agent_and_account.sql',
    'app/0005_storage_access.sql',
  ];
  const old = await mkdtemp(join(tmpdir(), 'quorvale-schema-upgrade-'));
  try {
    const pg = new PGlite(old);
    await pg.exec(`create schema quorvale_meta;
      create table quorvale_meta.migrations (name text primary key, applied_at timestamptz not null default now());`);
    for (const name of earlier) {
      await pg.exec(await readFile(join(schemaDir, name), 'utf8'));
      await pg.query('insert into quorvale_meta.migrations (name) values ($1)', [name]);
    }
    const user = (
      await pg.query<{ id: string }>(`insert into auth.users (email) values ('early@example.test') returning id`)
    ).rows[0]!.id;
    const base = 'http://127.0.0.1:54321/storage/v1/object/public';
    const tracks = [{ id: 't', clips: [{ id: 'c', audioUrl: `${base}/audio/${user}/early.wav` }] }];
    await pg.query('insert into public.projects (user_id, tracks, thumbnail_url) values ($1, $2, $3)', [
      user,
      JSON.stringify(tracks),
      `${base}/sounds/covers/${user}/cover.png`,
    ]);
    await pg.close();

    const upgraded = await EmbeddedDatabase.open(old);
    try {
      const objects = await upgraded.asService((tx) =>
        tx.query<{ bucket_id: string; name: string }>(
          'select bucket_id, name from public.project_objects order by bucket_id, name',
        ),
      );
      assert.deepEqual(objects.rows, [
        { bucket_id: 'audio', name: `${user}/early.wav` },
        { bucket_id: 'sounds', name: `covers/${user}/cover.png` },
      ]);
    } finally {
      await upgraded.close();
    }
  } finally {
    await rm(old, { recursive: true, force: true });
  }
});
