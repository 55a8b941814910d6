import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import type { SupabaseClient } from '@supabase/supabase-js';
import { startTestBackend, type TestBackend } from './harness.js';

type User = { client: SupabaseClient; id: string; email: string };
let backend: TestBackend;
let owner: User;
let other: User;
let anon: SupabaseClient;

before(async () => {
  backend = await startTestBackend();
  owner = await backend.user('owner');
  other = await backend.user('other');
  anon = backend.client();
});
after(() => backend.stop());

const count = async (client: SupabaseClient, table: string, column: string, id: string) =>
  ((await client.from(table).select('*').eq(column, id)).data ?? []).length;

describe("one user's rows are invisible and untouchable to another", () => {
  // A row of each table the owner creates for themselves.
  const rows: [string, (id: string) => Record<string, unknown>][] = [
    ['projects', (id) => ({ user_id: id, name: 'Private song' })],
    ['sounds', (id) => ({ created_by: id, title: 'Private', file_url: 'http://x/a.wav' })],
    [
      'ai_generations',
      (id) => ({ user_id: id, prompt: 'secret prompt', status: 'completed', result_url: 'http://x/g.mp3' }),
    ],
    ['ai_musicians', (id) => ({ user_id: id, name: 'Vox', role: 'singer' })],
    ['agent_conversations', (id) => ({ user_id: id, title: 'Chat' })],
    ['agent_memories', (id) => ({ user_id: id, fact: 'uses 432 Hz' })],
    ['agent_tool_runs', (id) => ({ user_id: id, tool: 'listSounds', ok: true })],
    ['feedback_reports', (id) => ({ user_id: id, title: 'Crash', body: 'It crashed on export' })],
    ['user_preferences', (id) => ({ user_id: id, analytics_opt_out: true })],
    ['keyboard_shortcuts', (id) => ({ user_id: id, shortcuts: [] })],
  ];
  for (const [table, make] of rows) {
    test(table, async () => {
      const created = await owner.client.from(table).insert(make(owner.id)).select('id').single();
      assert.equal(created.error, null, JSON.stringify(created.error));
      const id = created.data!.id as string;

      assert.equal(await count(other.client, table, 'id', id), 0, 'another user reads it');
      assert.equal(await count(anon, table, 'id', id), 0, 'an anonymous caller reads it');
      const changed = await other.client
        .from(table)
        .update({ created_at: new Date(0).toISOString() })
        .eq('id', id)
        .select('id');
      assert.deepEqual(changed.data ?? [], [], 'another user changes it');
      const deleted = await other.client.from(table).delete().eq('id', id).select('id');
      assert.deepEqual(deleted.data ?? [], [], 'another user deletes it');
      assert.equal(await count(owner.client, table, 'id', id), 1, 'the row is intact for its owner');

      // Nor can anyone create rows in another user's name.
      const forged = await other.client.from(table).insert(make(owner.id));
      assert.ok(forged.status === 403 || forged.status === 409, `forged insert answered ${forged.status}`);
    });
  }
});

test('anonymous callers see public projects, sounds and completed public generations only', async () => {
  const pub = await owner.client
    .from('projects')
    .insert({ user_id: owner.id, name: 'Public', is_public: true })
    .select('id')
    .single();
  await owner.client.from('projects').insert({ user_id: owner.id, name: 'Hidden' });
  await owner.client.from('sounds').insert([
    { created_by: owner.id, title: 'Shown', file_url: 'http://x/1.wav', is_public: true },
    { created_by: owner.id, title: 'Unshown', file_url: 'http://x/2.wav' },
  ]);
  await owner.client.from('ai_generations').insert([
    { user_id: owner.id, prompt: 'public done', status: 'completed', result_url: 'http://x/3.mp3', is_public: true },
    { user_id: owner.id, prompt: 'public pending', status: 'pending', is_public: true },
  ]);
  const projects = await anon.from('projects').select('name');
  assert.deepEqual(projects.data, [{ name: 'Public' }]);
  const sounds = await anon.from('sounds').select('title');
  assert.deepEqual(sounds.data, [{ title: 'Shown' }]);
  const generations = await anon.from('ai_generations').select('prompt');
  assert.deepEqual(generations.data, [{ prompt: 'public done' }]);
  for (const table of [
    'project_versions',
    'project_collaborators',
    'user_sound_likes',
    'agent_messages',
    'client_reports',
  ]) {
    const { data } = await anon.from(table).select('*');
    assert.deepEqual(data ?? [], [], table);
  }
  const write = await anon.from('projects').update({ name: 'Defaced' }).eq('id', pub.data!.id).select('id');
  assert.deepEqual(write.data ?? [], []);
  const insert = await anon.from('sounds').insert({ title: 'x', file_url: 'y', created_by: owner.id });
  assert.ok(insert.status === 401 || insert.status === 403, String(insert.status));
});

describe('collaborators by role', () => {
  let project: string;
  let viewer: User;
  let editor: User;
  let admin: User;

  before(async () => {
    viewer = await backend.user('viewer');
    editor = await backend.user('editor');
    admin = await backend.user('admin');
    project = (await owner.client.from('projects').insert({ user_id: owner.id, name: 'Band' }).select('id').single())
      .data!.id;
    for (const [user, role] of [
      [viewer, 'viewer'],
      [editor, 'editor'],
      [admin, 'admin'],
    ] as const) {
      const invited = await owner.client.rpc('invite_project_collaborator', {
        _project_id: project,
        _email: user.email.toUpperCase(),
        _role: role,
      });
      assert.equal(invited.error, null, JSON.stringify(invited.error));
      assert.equal(invited.data.email, user.email);
      assert.ok(invited.data.accepted_at, 'an existing account gets access at once');
    }
  });

  test('a viewer reads but cannot write', async () => {
    assert.equal(await count(viewer.client, 'projects', 'id', project), 1);
    const write = await viewer.client.from('projects').update({ name: 'Mine now' }).eq('id', project).select('id');
    assert.deepEqual(write.data, []);
    const snapshot = await viewer.client
      .from('project_versions')
      .insert({ project_id: project, user_id: viewer.id, name: 'v' });
    assert.equal(snapshot.status, 403);
  });

  test('an editor changes content and snapshots, but not who has access', async () => {
    const write = await editor.client
      .from('projects')
      .update({ tracks: [{ id: 't1' }], version: 2 })
      .eq('id', project)
      .eq('version', 1)
      .select('version');
    assert.deepEqual(write.data, [{ version: 2 }]);
    const publish = await editor.client.from('projects').update({ is_public: true }).eq('id', project);
    assert.equal(publish.status, 403);
    const invite = await editor.client.rpc('invite_project_collaborator', {
      _project_id: project,
      _email: 'x@example.test',
      _role: 'viewer',
    });
    assert.match(invite.error?.message ?? '', /owner or an admin/);
    const snap1 = await editor.client
      .from('project_versions')
      .insert({ project_id: project, user_id: editor.id, name: 'One' })
      .select('version_number')
      .single();
    const snap2 = await editor.client
      .from('project_versions')
      .insert({ project_id: project, user_id: editor.id, name: 'Two' })
      .select('version_number')
      .single();
    assert.deepEqual([snap1.data?.version_number, snap2.data?.version_number], [1, 2]);
  });

  test('an admin and the owner manage access; only the owner deletes', async () => {
    const publish = await admin.client
      .from('projects')
      .update({ is_public: true })
      .eq('id', project)
      .select('is_public');
    assert.deepEqual(publish.data, [{ is_public: true }]);
    const roles = await owner.client
      .from('project_collaborators')
      .select('email, role')
      .eq('project_id', project)
      .order('invited_at');
    assert.equal(roles.data?.length, 3);
    const demote = await owner.client
      .from('project_collaborators')
      .update({ role: 'viewer' })
      .eq('project_id', project)
      .eq('email', editor.email)
      .select('role');
    assert.deepEqual(demote.data, [{ role: 'viewer' }]);
    const byEditor = await editor.client
      .from('project_collaborators')
      .update({ role: 'admin' })
      .eq('project_id', project)
      .eq('email', editor.email)
      .select('role');
    assert.deepEqual(byEditor.data, []);
    const removed = await admin.client
      .from('project_collaborators')
      .delete()
      .eq('project_id', project)
      .eq('email', viewer.email)
      .select('email');
    assert.deepEqual(removed.data, [{ email: viewer.email }]);
    assert.equal(await count(viewer.client, 'projects', 'id', project), 1, 'the project is still public');
    await owner.client.from('projects').update({ is_public: false }).eq('id', project);
    assert.equal(await count(viewer.client, 'projects', 'id', project), 0, 'a removed viewer loses access');
    const adminDelete = await admin.client.from('projects').delete().eq('id', project).select('id');
    assert.deepEqual(adminDelete.data, []);
    const ownerDelete = await owner.client.from('projects').delete().eq('id', project).select('id');
    assert.deepEqual(ownerDelete.data, [{ id: project }]);
  });
});

test('an invitation to an address without an account is accepted when that account is made', async () => {
  const project = (
    await owner.client.from('projects').insert({ user_id: owner.id, name: 'Later' }).select('id').single()
  ).data!.id;
  const email = `newcomer-${Date.now()}@example.test`;
  const invited = await owner.client.rpc('invite_project_collaborator', {
    _project_id: project,
    _email: email,
    _role: 'editor',
  });
  assert.equal(invited.data.accepted_at, null);
  const newcomer = backend.client();
  await newcomer.auth.signUp({ email, password: 'long enough' });
  assert.equal(await count(newcomer, 'projects', 'id', project), 1);
  const row = await owner.client.from('project_collaborators').select('accepted_at').eq('project_id', project).single();
  assert.ok(row.data?.accepted_at);
});

test('team members reach team projects by their team role', async () => {
  const team = await owner.client.from('teams').insert({ name: 'Studio A', owner_id: owner.id }).select('id').single();
  assert.equal(team.error, null, JSON.stringify(team.error));
  const teamId = team.data!.id;
  const member = await backend.user('member');
  const added = await owner.client.from('team_members').insert({ team_id: teamId, user_id: member.id, role: 'member' });
  assert.equal(added.error, null, JSON.stringify(added.error));

  const project = (
    await owner.client.from('projects').insert({ user_id: owner.id, name: 'Team song' }).select('id').single()
  ).data!.id;
  const move = await owner.client.from('projects').update({ team_id: teamId }).eq('id', project).select('team_id');
  assert.deepEqual(move.data, [{ team_id: teamId }]);
  assert.equal(await count(member.client, 'projects', 'id', project), 1);
  const edit = await member.client.from('projects').update({ name: 'Team song v2' }).eq('id', project).select('name');
  assert.deepEqual(edit.data, [{ name: 'Team song v2' }]);
  assert.equal(await count(other.client, 'projects', 'id', project), 0);
  // Someone outside the team cannot move their project into it.
  const outsider = (
    await other.client.from('projects').insert({ user_id: other.id, name: 'Mine' }).select('id').single()
  ).data!.id;
  const sneak = await other.client.from('projects').update({ team_id: teamId }).eq('id', outsider);
  assert.equal(sneak.status, 403);
});
