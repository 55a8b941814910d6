import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import type { RealtimeChannel, SupabaseClient } from '@supabase/supabase-js';
import { startBackend, type RunningBackend } from '../src/index.js';
import { connect, freshInstallation, until } from './harness.js';
import { POSTGRES_SERVER_VARIABLE } from './postgres-server.js';

// Two backend processes' worth of service on one PostgreSQL database and one shared data folder.
const skip = process.env[POSTGRES_SERVER_VARIABLE] ? false : 'runs on a PostgreSQL server (tests/on-postgres.ts)';
let installation: Awaited<ReturnType<typeof freshInstallation>>;
let one: RunningBackend;
let two: RunningBackend;

before(async () => {
  if (skip) return;
  installation = await freshInstallation();
  const options = { port: 0, dataDir: installation.dataDir, databaseUrl: installation.databaseUrl, signInAttempts: 4 };
  [one, two] = await Promise.all([startBackend(options), startBackend(options)]);
});
after(async () => {
  if (skip) return;
  await Promise.all([one.stop(), two.stop()]);
  await installation.remove();
});

const password = 'correct horse battery';

/** A new account made through `backend`, signed in there. */
async function user(
  backend: RunningBackend,
  name: string,
): Promise<{ client: SupabaseClient; id: string; email: string }> {
  const email = `${name}-${Math.random().toString(36).slice(2, 8)}@example.test`;
  const client = connect(backend.url, backend.anonKey);
  const { data, error } = await client.auth.signUp({ email, password });
  if (error || !data.user) throw error ?? new Error('sign-up returned no user');
  return { client, id: data.user.id, email };
}

/** The same session, used through the other process. */
async function sameSessionOn(backend: RunningBackend, client: SupabaseClient): Promise<SupabaseClient> {
  const { session } = (await client.auth.getSession()).data;
  const other = connect(backend.url, backend.anonKey);
  const { error } = await other.auth.setSession(session!);
  assert.equal(error, null, 'the other process knows the session');
  return other;
}

test('a session made through one process works on the other; signing out there ends it here', { skip }, async () => {
  const a = await user(one, 'session');
  const onTwo = await sameSessionOn(two, a.client);
  const { data, error } = await onTwo.from('projects').insert({ user_id: a.id, name: 'Made on two' }).select('name');
  assert.equal(error, null);
  assert.deepEqual(data, [{ name: 'Made on two' }]);
  const listed = await a.client.from('projects').select('name');
  assert.deepEqual(listed.data, [{ name: 'Made on two' }], 'the first process sees the row');

  await onTwo.auth.signOut();
  const after = await a.client.from('projects').select('name');
  assert.equal(after.status, 401, 'the first process refuses the ended session');
});

test('refresh tokens rotate once across processes, and sign-in attempts are counted together', { skip }, async () => {
  const a = await user(one, 'rotate');
  const { session } = (await a.client.auth.getSession()).data;
  const refresh = (backend: RunningBackend) =>
    fetch(`${backend.url}/auth/v1/token?grant_type=refresh_token`, {
      method: 'POST',
      headers: { apikey: backend.anonKey, 'content-type': 'application/json' },
      body: JSON.stringify({ refresh_token: session!.refresh_token }),
    });
  const outcomes = await Promise.all([refresh(one), refresh(two)]);
  assert.deepEqual(outcomes.map((r) => r.status).sort(), [200, 400], 'exactly one process rotates the token');

  const wrong = (backend: RunningBackend) =>
    connect(backend.url, backend.anonKey).auth.signInWithPassword({ email: a.email, password: 'wrong' });
  const statuses = [];
  for (const backend of [one, two, one, two, one]) statuses.push((await wrong(backend)).error?.status);
  assert.deepEqual(statuses, [400, 400, 400, 400, 429], 'the fifth attempt is over the limit of four, wherever sent');
});

test('realtime: a collaboration event crosses processes, and presence shows both', { skip }, async () => {
  const a = await user(one, 'owner');
  const b = await user(two, 'editor');
  const project = (await a.client.from('projects').insert({ user_id: a.id, name: 'Live' }).select('id').single()).data!
    .id as string;
  await a.client.rpc('invite_project_collaborator', { _project_id: project, _email: b.email, _role: 'editor' });

  const join = async (client: SupabaseClient, key: string, received: unknown[]): Promise<RealtimeChannel> => {
    const channel = client.channel(`studio-${project}`, { config: { presence: { key } } });
    channel.on('broadcast', { event: 'collaboration-event' }, (message) => received.push(message.payload));
    await new Promise<void>((resolve, reject) =>
      channel.subscribe((status) =>
        status === 'SUBSCRIBED' ? resolve() : status !== 'CLOSED' && reject(new Error(status)),
      ),
    );
    return channel;
  };
  const seenByA: unknown[] = [];
  const seenByB: unknown[] = [];
  const onOne = await join(a.client, a.id, seenByA);
  await onOne.track({ name: 'a' });
  const onTwo = await join(b.client, b.id, seenByB);
  await onTwo.track({ name: 'b' });
  const keys = (channel: RealtimeChannel) => Object.keys(channel.presenceState()).sort();
  const both = [a.id, b.id].sort();
  await until('both to see both', () => (keys(onOne).length === 2 && keys(onTwo).length === 2 ? true : undefined));
  assert.deepEqual(keys(onOne), both);
  assert.deepEqual(keys(onTwo), both);

  // Small events travel in the notification, large ones (a long clip list) by reference.
  const event = (userId: string, filler: number) => ({
    type: 'clip-move',
    data: { trackId: 't1', clipId: 'c1', newStartTime: 4, note: 'x'.repeat(filler) },
    userId,
    timestamp: 1,
  });
  const events = [event(a.id, 0), event(a.id, 20_000), event(a.id, 1)];
  for (const sent of events) {
    assert.equal(await onOne.send({ type: 'broadcast', event: 'collaboration-event', payload: sent }), 'ok');
  }
  await until('b to receive the events', () => (seenByB.length === 3 ? true : undefined));
  assert.deepEqual(seenByB, events, 'in the order sent');
  assert.equal(await onTwo.send({ type: 'broadcast', event: 'collaboration-event', payload: event(b.id, 0) }), 'ok');
  await until('a to receive b', () => (seenByA.length === 1 ? true : undefined));

  await b.client.removeChannel(onTwo);
  await until('a to see b leave', () => (keys(onOne).length === 1 ? true : undefined));
  await a.client.removeAllChannels();
});

test('a conditional update raced from both processes lets exactly one writer win', { skip }, async () => {
  const a = await user(one, 'racer');
  const onTwo = await sameSessionOn(two, a.client);
  for (let round = 0; round < 5; round++) {
    const { data } = await a.client
      .from('projects')
      .insert({ user_id: a.id, name: 'Race' })
      .select('id, version')
      .single();
    const save = (client: SupabaseClient, name: string) =>
      client.from('projects').update({ name }).eq('id', data!.id).eq('version', data!.version).select('name');
    const [first, second] = await Promise.all([save(a.client, 'one'), save(onTwo, 'two')]);
    const winners = [...first.data!, ...second.data!];
    assert.equal(winners.length, 1, `round ${round}: one writer wins`);
    const stored = await a.client.from('projects').select('name, version').eq('id', data!.id).single();
    assert.deepEqual(stored.data, { name: winners[0]!.name, version: data!.version + 1 });
  }
});

test('a file stored through one process is served by the other', { skip }, async () => {
  const a = await user(one, 'files');
  const onTwo = await sameSessionOn(two, a.client);
  const bytes = new Uint8Array([1, 2, 3, 4, 5]);
  const stored = await a.client.storage.from('audio').upload(`${a.id}/take.wav`, bytes, { contentType: 'audio/wav' });
  assert.equal(stored.error, null);
  const read = await onTwo.storage.from('audio').download(`${a.id}/take.wav`);
  assert.deepEqual(new Uint8Array(await read.data!.arrayBuffer()), bytes);
});
