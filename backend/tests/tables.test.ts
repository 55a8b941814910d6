import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import type { SupabaseClient } from '@supabase/supabase-js';
import { raw, startTestBackend, type TestBackend } from './harness.js';

let backend: TestBackend;
let a: { client: SupabaseClient; id: string };
const ids: Record<string, string> = {};

// Five sounds whose fields make every filter below select a different, known subset.
const SOUNDS = [
  {
    title: 'Alpha kick',
    genre: 'Electronic',
    bpm: 120,
    tags: ['drums', 'kick'],
    is_public: true,
    description: 'punchy',
  },
  { title: 'Beta bass', genre: 'Hip Hop', bpm: 90, tags: ['bass'], is_public: false, description: null },
  {
    title: "Gamma 'quoted' pad",
    genre: 'Ambient',
    bpm: 70,
    tags: ['synth', 'pad'],
    is_public: true,
    description: 'airy, soft',
  },
  {
    title: 'Delta loop',
    genre: 'Electronic',
    bpm: 128,
    tags: ['drums', 'loop'],
    is_public: false,
    description: 'x;drop table sounds;--',
  },
  { title: 'Epsilon', genre: null, bpm: null, tags: [], is_public: false, description: null },
];

before(async () => {
  backend = await startTestBackend();
  a = await backend.user('tables');
  const { data, error } = await a.client
    .from('sounds')
    .insert(SOUNDS.map((s) => ({ ...s, file_url: `http://x/${s.title}.wav`, created_by: a.id })))
    .select('id, title');
  assert.equal(error, null);
  for (const row of data!) ids[row.title.split(' ')[0]!] = row.id;
});
after(() => backend.stop());

const titles = (rows: { title: string }[] | null) => (rows ?? []).map((r) => r.title.split(' ')[0]).sort();

describe('filters', () => {
  const cases: [string, (q: any) => any, string[]][] = [
    ['eq', (q) => q.eq('genre', 'Electronic'), ['Alpha', 'Delta']],
    ['neq', (q) => q.neq('genre', 'Electronic'), ['Beta', 'Gamma']],
    ['gt', (q) => q.gt('bpm', 120), ['Delta']],
    ['gte', (q) => q.gte('bpm', 120), ['Alpha', 'Delta']],
    ['lt', (q) => q.lt('bpm', 90), ['Gamma']],
    ['lte', (q) => q.lte('bpm', 90), ['Beta', 'Gamma']],
    ['like', (q) => q.like('title', '%a%'), ['Alpha', 'Beta', 'Delta', 'Gamma']],
    ['ilike', (q) => q.ilike('title', '%LOOP%'), ['Delta']],
    ['is null', (q) => q.is('genre', null), ['Epsilon']],
    ['not is null', (q) => q.not('genre', 'is', null), ['Alpha', 'Beta', 'Delta', 'Gamma']],
    ['is true', (q) => q.is('is_public', true), ['Alpha', 'Gamma']],
    ['in', (q) => q.in('genre', ['Ambient', 'Hip Hop']), ['Beta', 'Gamma']],
    ['in with a comma inside a value', (q) => q.in('description', ['airy, soft', 'punchy']), ['Alpha', 'Gamma']],
    ['empty in', (q) => q.in('genre', []), []],
    ['cs', (q) => q.contains('tags', ['drums']), ['Alpha', 'Delta']],
    ['ov', (q) => q.overlaps('tags', ['pad', 'bass']), ['Beta', 'Gamma']],
    ['not eq', (q) => q.not('genre', 'eq', 'Electronic'), ['Beta', 'Gamma']],
    ['or', (q) => q.or('bpm.lt.80,genre.eq.Hip Hop'), ['Beta', 'Gamma']],
    [
      'or with nested and',
      (q) => q.or('and(genre.eq.Electronic,bpm.gt.125),title.ilike.*epsilon*'),
      ['Delta', 'Epsilon'],
    ],
    ['or with quoted value', (q) => q.or('description.eq."airy, soft",bpm.eq.90'), ['Beta', 'Gamma']],
    ['quote inside a value', (q) => q.eq('title', "Gamma 'quoted' pad"), ['Gamma']],
    ['SQL inside a value is only text', (q) => q.eq('description', 'x;drop table sounds;--'), ['Delta']],
    ['match (several eq)', (q) => q.match({ genre: 'Electronic', bpm: 128 }), ['Delta']],
  ];
  for (const [name, apply, expected] of cases) {
    test(name, async () => {
      const { data, error } = await apply(a.client.from('sounds').select('title'));
      assert.equal(error, null, JSON.stringify(error));
      assert.deepEqual(titles(data), expected);
    });
  }
});

test('select lists, aliases and JSON paths', async () => {
  const { data, error } = await a.client.from('sounds').select('name:title, bpm').eq('id', ids.Alpha!).single();
  assert.equal(error, null);
  assert.deepEqual(data, { name: 'Alpha kick', bpm: 120 });

  const gen = await a.client
    .from('ai_generations')
    .insert({ user_id: a.id, request_id: 'req-json', prompt: 'p', metadata: { title: 'Night drive', bpm: 96 } })
    .select('title:metadata->>title, bpm:metadata->bpm')
    .single();
  assert.equal(gen.error, null, JSON.stringify(gen.error));
  assert.deepEqual(gen.data, { title: 'Night drive', bpm: 96 });
  const found = await a.client.from('ai_generations').select('id').eq('metadata->>title', 'Night drive');
  assert.equal(found.data?.length, 1);
});

test('order, offset, limit and exact counts in Content-Range', async () => {
  const { data, count, error } = await a.client
    .from('sounds')
    .select('title', { count: 'exact' })
    .order('bpm', { ascending: false, nullsFirst: false })
    .range(1, 2);
  assert.equal(error, null);
  assert.deepEqual(
    data!.map((r) => r.title.split(' ')[0]),
    ['Alpha', 'Beta'],
  );
  assert.equal(count, 5);

  const response = await raw(backend, '/rest/v1/sounds?select=id&order=title.asc&offset=3&limit=10', {
    headers: {
      Authorization: `Bearer ${(await a.client.auth.getSession()).data.session!.access_token}`,
      Prefer: 'count=exact',
    },
  });
  assert.equal(response.headers.get('content-range'), '3-4/5');
  assert.equal((await response.json()).length, 2);
});

test('HEAD answers the count without rows', async () => {
  const { data, count, error } = await a.client
    .from('sounds')
    .select('*', { count: 'exact', head: true })
    .eq('genre', 'Electronic');
  assert.equal(error, null);
  assert.equal(data, null);
  assert.equal(count, 2);
});

test('single and maybeSingle: 406 unless exactly one row', async () => {
  const many = await a.client.from('sounds').select('id').eq('genre', 'Electronic').single();
  assert.equal(many.error?.code, 'PGRST116');
  assert.equal(many.status, 406);
  const none = await a.client.from('sounds').select('id').eq('genre', 'Polka').single();
  assert.equal(none.status, 406);
  const maybe = await a.client.from('sounds').select('id').eq('genre', 'Polka').maybeSingle();
  assert.equal(maybe.error, null);
  assert.equal(maybe.data, null);
});

test('insert applies defaults; update and delete return the rows they changed', async () => {
  const created = await a.client.from('projects').insert({ user_id: a.id, name: 'Defaults' }).select().single();
  assert.equal(created.error, null);
  const row = created.data!;
  assert.match(row.id, /^[0-9a-f-]{36}$/);
  assert.equal(row.version, 1);
  assert.deepEqual([row.bpm, row.tracks, row.settings, row.is_public, row.team_id], [120, [], {}, false, null]);
  assert.ok(!Number.isNaN(Date.parse(row.created_at)));

  const updated = await a.client.from('projects').update({ name: 'Renamed' }).eq('id', row.id).select('name');
  assert.deepEqual(updated.data, [{ name: 'Renamed' }]);
  const deleted = await a.client.from('projects').delete().eq('id', row.id).select('id');
  assert.deepEqual(deleted.data, [{ id: row.id }]);
  const gone = await a.client.from('projects').select('id').eq('id', row.id);
  assert.deepEqual(gone.data, []);
});

test('insert of several rows with different keys gives each its defaults', async () => {
  const { data, error } = await a.client
    .from('agent_memories')
    .insert([
      { user_id: a.id, fact: 'likes reverb' },
      { user_id: a.id, fact: 'tempo 90', scope: 'project', project_id: 'p1' },
    ])
    .select('fact, scope, project_id');
  assert.equal(error, null, JSON.stringify(error));
  assert.deepEqual(
    data!.sort((x, y) => x.fact.localeCompare(y.fact)),
    [
      { fact: 'likes reverb', scope: 'user', project_id: null },
      { fact: 'tempo 90', scope: 'project', project_id: 'p1' },
    ],
  );
});

test('optimistic update: a stale version updates nothing', async () => {
  const { data: project } = await a.client
    .from('projects')
    .insert({ user_id: a.id, name: 'Song' })
    .select('id, version')
    .single();
  const save = (loaded: number, name: string) =>
    a.client
      .from('projects')
      .update({ name, version: loaded + 1 })
      .eq('id', project!.id)
      .eq('version', loaded)
      .select('id, version');
  const first = await save(1, 'Take 1');
  assert.deepEqual(first.data, [{ id: project!.id, version: 2 }]);
  const stale = await save(1, 'Stale take');
  assert.equal(stale.error, null);
  assert.deepEqual(stale.data, []);
  const stored = await a.client.from('projects').select('name, version').eq('id', project!.id).single();
  assert.deepEqual(stored.data, { name: 'Take 1', version: 2 });
});

test('the database counts versions: every update adds one, whatever version the client sends', async () => {
  const { data: project } = await a.client
    .from('projects')
    .insert({ user_id: a.id, name: 'Counted' })
    .select('id, version')
    .single();
  // A client that sends the next version, one that sends none and one that sends nonsense.
  const cases: [Record<string, unknown>, number][] = [
    [{ name: 'v2', version: 2 }, 2],
    [{ name: 'v3' }, 3],
    [{ name: 'v4', version: 99 }, 4],
    [{ name: 'v5', version: 1 }, 5],
  ];
  for (const [change, expected] of cases) {
    const loaded = expected - 1;
    const { data, error } = await a.client
      .from('projects')
      .update(change)
      .eq('id', project!.id)
      .eq('version', loaded)
      .select('name, version');
    assert.equal(error, null, JSON.stringify(error));
    assert.deepEqual(data, [{ name: change.name, version: expected }], JSON.stringify(change));
  }
  const stale = await a.client.from('projects').update({ name: 'stale' }).eq('id', project!.id).eq('version', 4);
  assert.equal(stale.error, null);
  // Sharing changes who may open the project, not its content: the open studio's next save,
  // conditional on the version it loaded, still goes through.
  const shared = await a.client.from('projects').update({ is_public: true }).eq('id', project!.id).select('version');
  assert.deepEqual(shared.data, [{ version: 5 }]);
  const next = await a.client
    .from('projects')
    .update({ name: 'v6' })
    .eq('id', project!.id)
    .eq('version', 5)
    .select('version');
  assert.deepEqual(next.data, [{ version: 6 }]);
  const stored = await a.client.from('projects').select('name, version, is_public').eq('id', project!.id).single();
  assert.deepEqual(stored.data, { name: 'v6', version: 6, is_public: true });
});

test('upserts keyed on user_id keep one row per user', async () => {
  for (const value of [true, false, true]) {
    const { error } = await a.client
      .from('user_preferences')
      .upsert({ user_id: a.id, analytics_opt_out: value }, { onConflict: 'user_id' });
    assert.equal(error, null, JSON.stringify(error));
  }
  const prefs = await a.client.from('user_preferences').select('analytics_opt_out');
  assert.deepEqual(prefs.data, [{ analytics_opt_out: true }]);

  const shortcuts = [{ id: 'play', keys: ['Space'], enabled: true }];
  await a.client.from('keyboard_shortcuts').upsert({ user_id: a.id, shortcuts: [] }, { onConflict: 'user_id' });
  await a.client.from('keyboard_shortcuts').upsert({ user_id: a.id, shortcuts }, { onConflict: 'user_id' });
  const stored = await a.client.from('keyboard_shortcuts').select('shortcuts');
  assert.deepEqual(stored.data, [{ shortcuts }]);

  const ignored = await a.client
    .from('user_preferences')
    .upsert({ user_id: a.id, analytics_opt_out: false }, { onConflict: 'user_id', ignoreDuplicates: true });
  assert.equal(ignored.error, null);
  assert.equal(
    (await a.client.from('user_preferences').select('analytics_opt_out').single()).data?.analytics_opt_out,
    true,
  );
});

test('a request id is unique across generations', async () => {
  const first = await a.client.from('ai_generations').insert({ user_id: a.id, request_id: 'req-1', prompt: 'x' });
  assert.equal(first.error, null);
  const again = await a.client.from('ai_generations').insert({ user_id: a.id, request_id: 'req-1', prompt: 'y' });
  assert.equal(again.status, 409);
  assert.equal(again.error?.code, '23505');
});

test('like and download counts are kept by the database', async () => {
  const b = await backend.user('liker');
  const sound = ids.Alpha!; // public
  assert.equal((await b.client.from('user_sound_likes').insert({ user_id: b.id, sound_id: sound })).error, null);
  assert.equal((await a.client.from('user_sound_likes').insert({ user_id: a.id, sound_id: sound })).error, null);
  await b.client.from('user_sound_downloads').insert({ user_id: b.id, sound_id: sound });
  await b.client.from('user_sound_downloads').insert({ user_id: b.id, sound_id: sound });
  let counts = await a.client.from('sounds').select('like_count, download_count').eq('id', sound).single();
  assert.deepEqual(counts.data, { like_count: 2, download_count: 2 });

  await b.client.from('user_sound_likes').delete().eq('sound_id', sound);
  // The owner cannot set the counters directly.
  await a.client.from('sounds').update({ like_count: 1000, title: 'Alpha kick' }).eq('id', sound);
  counts = await a.client.from('sounds').select('like_count, download_count').eq('id', sound).single();
  assert.deepEqual(counts.data, { like_count: 1, download_count: 2 });
  // A private sound of someone else cannot be liked.
  const hidden = await b.client.from('user_sound_likes').insert({ user_id: b.id, sound_id: ids.Beta! });
  assert.equal(hidden.status, 403);
});

test('embedded rows through foreign keys', async () => {
  const conv = await a.client
    .from('agent_conversations')
    .insert({ user_id: a.id, title: 'Mix help' })
    .select('id')
    .single();
  await a.client.from('agent_messages').insert([
    { conversation_id: conv.data!.id, user_id: a.id, role: 'user', content: 'hi' },
    {
      conversation_id: conv.data!.id,
      user_id: a.id,
      role: 'assistant',
      content: 'hello',
      actions: [{ toolUseId: 't1' }],
    },
  ]);
  const { data, error } = await a.client
    .from('agent_conversations')
    .select('title, agent_messages(role, content)')
    .eq('id', conv.data!.id)
    .single();
  assert.equal(error, null, JSON.stringify(error));
  assert.equal(data!.title, 'Mix help');
  assert.deepEqual(data!.agent_messages.map((m: { role: string }) => m.role).sort(), ['assistant', 'user']);
});

test('remote procedure errors keep the database message', async () => {
  const { data: project } = await a.client
    .from('projects')
    .insert({ user_id: a.id, name: 'Shared' })
    .select('id')
    .single();
  const bad = await a.client.rpc('invite_project_collaborator', {
    _project_id: project!.id,
    _email: 'not-an-address',
    _role: 'editor',
  });
  assert.equal(bad.error?.message, 'Please enter a valid email address');
  const unknown = await a.client.rpc('no_such_procedure', {});
  assert.equal(unknown.status, 404);
  assert.equal(unknown.error?.code, 'PGRST202');
});
