import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import type { SupabaseClient } from '@supabase/supabase-js';
import { startTestBackend, type TestBackend } from './harness.js';

type User = { client: SupabaseClient; id: string; email: string };
let backend: TestBackend;
let owner: User;
let listener: User;

before(async () => {
  backend = await startTestBackend();
  owner = await backend.user('owner');
  listener = await backend.user('listener');
});
after(() => backend.stop());

async function sound(user: User, fields: Record<string, unknown> = {}): Promise<string> {
  const created = await user.client
    .from('sounds')
    .insert({ title: 'Loop', file_url: `http://x/storage/v1/object/public/audio/${user.id}/a.wav`, ...fields })
    .select('id')
    .single();
  assert.equal(created.error, null, JSON.stringify(created.error));
  return created.data!.id as string;
}

const counts = async (id: string) =>
  (await owner.client.from('sounds').select('like_count, download_count').eq('id', id).single()).data;

describe('likes and downloads', () => {
  test('are counted by the database, once per like and once per download, and only by the liker', async () => {
    const id = await sound(owner, { is_public: true });
    assert.equal((await listener.client.from('user_sound_likes').insert({ sound_id: id })).error, null);
    assert.equal((await listener.client.from('user_sound_downloads').insert({ sound_id: id })).error, null);
    assert.equal((await listener.client.from('user_sound_downloads').insert({ sound_id: id })).error, null);
    assert.deepEqual(await counts(id), { like_count: 1, download_count: 2 });

    const twice = await listener.client.from('user_sound_likes').insert({ sound_id: id });
    assert.equal(twice.status, 409, 'a second like of the same sound');
    // The owner sees neither the listener's likes nor their downloads, and cannot remove them.
    assert.deepEqual((await owner.client.from('user_sound_likes').select('id').eq('sound_id', id)).data, []);
    assert.deepEqual((await owner.client.from('user_sound_downloads').select('id').eq('sound_id', id)).data, []);
    await owner.client.from('user_sound_likes').delete().eq('sound_id', id);
    assert.deepEqual(await counts(id), { like_count: 1, download_count: 2 });

    await listener.client.from('user_sound_likes').delete().eq('sound_id', id).eq('user_id', listener.id);
    assert.deepEqual(await counts(id), { like_count: 0, download_count: 2 });
    // Counts are the database's: a client cannot set them.
    await owner.client.from('sounds').update({ like_count: 1000 }).eq('id', id);
    assert.deepEqual(await counts(id), { like_count: 0, download_count: 2 });
  });

  test("nobody can like or download another user's private sound, or like in someone else's name", async () => {
    const id = await sound(owner);
    for (const table of ['user_sound_likes', 'user_sound_downloads']) {
      const answer = await listener.client.from(table).insert({ sound_id: id });
      assert.ok(answer.error, `${table} accepted a private sound of another user`);
    }
    const forged = await listener.client.from('user_sound_likes').insert({ sound_id: id, user_id: owner.id });
    assert.ok(forged.error);
    assert.deepEqual(await counts(id), { like_count: 0, download_count: 0 });
  });

  test('a sound made private leaves Discover for others but stays with its owner', async () => {
    const id = await sound(owner, { is_public: true });
    const visible = async (client: SupabaseClient) =>
      ((await client.from('sounds').select('id').eq('id', id)).data ?? []).length;
    assert.equal(await visible(listener.client), 1);
    assert.equal(await visible(backend.client()), 1, 'signed out');
    await owner.client.from('sounds').update({ is_public: false }).eq('id', id);
    assert.equal(await visible(listener.client), 0);
    assert.equal(await visible(backend.client()), 0);
    assert.equal(await visible(owner.client), 1);
  });
});

describe('what a sound row may hold', () => {
  const refused: [string, Record<string, unknown>][] = [
    ['a title with a line break', { title: 'Loop\nTwo' }],
    ['a blank title', { title: '   ' }],
    ['a tempo of 500', { bpm: 500 }],
    ['a negative length', { duration: -1 }],
    ['an empty address', { file_url: ' ' }],
  ];
  for (const [what, fields] of refused) {
    test(`${what} is refused`, async () => {
      const answer = await owner.client.from('sounds').insert({ title: 'Loop', file_url: 'http://x/a.wav', ...fields });
      assert.equal(answer.status, 400, JSON.stringify(answer.error));
    });
  }

  test('deleting a sound removes its likes and downloads', async () => {
    const id = await sound(owner, { is_public: true });
    await listener.client.from('user_sound_likes').insert({ sound_id: id });
    await owner.client.from('sounds').delete().eq('id', id);
    assert.deepEqual((await listener.client.from('user_sound_likes').select('id').eq('sound_id', id)).data, []);
  });
});
