import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import type { RealtimeChannel, SupabaseClient } from '@supabase/supabase-js';
import { startTestBackend, until, type TestBackend } from './harness.js';

type User = { client: SupabaseClient; id: string; email: string };
let backend: TestBackend;
let a: User;
let b: User;
let outsider: User;
let viewer: User;
let project: string;

before(async () => {
  backend = await startTestBackend();
  a = await backend.user('a');
  b = await backend.user('b');
  outsider = await backend.user('outsider');
  viewer = await backend.user('viewer');
  project = (await a.client.from('projects').insert({ user_id: a.id, name: 'Live' }).select('id').single()).data!.id;
  await a.client.rpc('invite_project_collaborator', { _project_id: project, _email: b.email, _role: 'editor' });
  await a.client.rpc('invite_project_collaborator', { _project_id: project, _email: viewer.email, _role: 'viewer' });
});
after(async () => {
  for (const user of [a, b, outsider, viewer]) await user.client.removeAllChannels();
  await backend.stop();
});

async function join(
  user: User,
  topic: string,
  received: unknown[] = [],
): Promise<{ channel: RealtimeChannel; status: string; error?: Error }> {
  const channel = user.client.channel(topic, { config: { presence: { key: user.id }, broadcast: { self: false } } });
  channel.on('broadcast', { event: 'collaboration-event' }, (message) => received.push(message.payload));
  const outcome = await new Promise<{ status: string; error?: Error }>((resolve) => {
    channel.subscribe((status, error) => {
      if (status !== 'SUBSCRIBED' && status !== 'CHANNEL_ERROR' && status !== 'TIMED_OUT') return;
      resolve({ status, error });
    });
  });
  return { channel, ...outcome };
}

test('two collaborators exchange broadcasts, and see each other in presence', async () => {
  const seenByA: unknown[] = [];
  const seenByB: unknown[] = [];
  const first = await join(a, `studio-${project}`, seenByA);
  const second = await join(b, `studio-${project}`, seenByB);
  assert.equal(first.status, 'SUBSCRIBED');
  assert.equal(second.status, 'SUBSCRIBED');

  await first.channel.track({ name: 'a', cursor: null });
  await second.channel.track({ name: 'b', cursor: { x: 1, y: 2, trackId: 't1' } });
  const keysOf = (channel: RealtimeChannel) => Object.keys(channel.presenceState()).sort();
  const both = [a.id, b.id].sort();
  await until('a to see b', () => (keysOf(first.channel).length === 2 ? true : undefined));
  await until('b to see a', () => (keysOf(second.channel).length === 2 ? true : undefined));
  assert.deepEqual(keysOf(first.channel), both);
  assert.deepEqual(keysOf(second.channel), both);
  assert.equal((second.channel.presenceState()[a.id]![0] as unknown as { name: string }).name, 'a');

  const event = {
    type: 'clip-move',
    data: { trackId: 't1', clipId: 'c1', newStartTime: 4, timestamp: 1 },
    userId: a.id,
    timestamp: 1,
  };
  assert.equal(await first.channel.send({ type: 'broadcast', event: 'collaboration-event', payload: event }), 'ok');
  await until('b to receive the broadcast', () => (seenByB.length > 0 ? true : undefined));
  assert.deepEqual(seenByB, [event]);
  await new Promise((r) => setTimeout(r, 200));
  assert.deepEqual(seenByA, [], 'the sender does not get its own broadcast');

  // Leaving removes the presence at the other side.
  await b.client.removeChannel(second.channel);
  await until('a to see b leave', () => (keysOf(first.channel).length === 1 ? true : undefined));
  assert.deepEqual(keysOf(first.channel), [a.id]);
  await a.client.removeChannel(first.channel);
});

test('joining a project channel without access is refused', async () => {
  const refused = await join(outsider, `studio-${project}`);
  assert.equal(refused.status, 'CHANNEL_ERROR');
  assert.match(refused.error?.message ?? '', /access/);
  await outsider.client.removeChannel(refused.channel);

  const anonymous = backend.client();
  const anon = await join({ client: anonymous, id: 'anon', email: '' }, `studio-${project}`);
  assert.equal(anon.status, 'CHANNEL_ERROR');
  await anonymous.removeAllChannels();

  const malformed = await join(outsider, 'studio-not-a-uuid');
  assert.equal(malformed.status, 'CHANNEL_ERROR');
  await outsider.client.removeChannel(malformed.channel);
});

test('a refreshed access token keeps the channel; an invalid one closes it', async () => {
  const joined = await join(b, `studio-${project}`);
  assert.equal(joined.status, 'SUBSCRIBED');
  const refreshed = await b.client.auth.refreshSession();
  await b.client.realtime.setAuth(refreshed.data.session!.access_token);
  await new Promise((r) => setTimeout(r, 300));
  assert.equal(joined.channel.state, 'joined');

  await b.client.realtime.setAuth('not-a-token');
  await until('the channel to close', () =>
    joined.channel.state === 'closed' || joined.channel.state === 'errored' ? true : undefined,
  );
  await b.client.removeChannel(joined.channel);
  await b.client.realtime.setAuth((await b.client.auth.getSession()).data.session!.access_token);
});

function collaborationEvent(userId: string, trackId: string) {
  return {
    type: 'track-update',
    data: { trackId, updates: { muted: true }, timestamp: 1 },
    userId,
    timestamp: 1,
  };
}

test('collaboration events reach others only from editors naming themselves', async () => {
  const seenByA: unknown[] = [];
  const owner = await join(a, `studio-${project}`, seenByA);
  const editor = await join(b, `studio-${project}`);
  const readOnly = await join(viewer, `studio-${project}`);
  assert.deepEqual([owner.status, editor.status, readOnly.status], ['SUBSCRIBED', 'SUBSCRIBED', 'SUBSCRIBED']);

  const send = (channel: RealtimeChannel, payload: unknown, event = 'collaboration-event') =>
    channel.send({ type: 'broadcast', event, payload });
  // Refused: a viewer, an editor claiming another user's id, an editor with no id at all.
  await send(readOnly.channel, collaborationEvent(viewer.id, 'from-viewer'));
  await send(editor.channel, collaborationEvent(a.id, 'spoofed'));
  await send(editor.channel, { ...collaborationEvent(b.id, 'no-id'), userId: undefined });
  // Other broadcasts on the topic are not project changes and pass as before.
  await send(readOnly.channel, { note: 'hello' }, 'chat');
  // The last one is allowed: once it arrives, the refused ones sent before it had their chance.
  await send(editor.channel, collaborationEvent(b.id, 'from-editor'));
  await until('a to receive the editor event', () => (seenByA.length > 0 ? true : undefined));
  await new Promise((r) => setTimeout(r, 100));
  assert.deepEqual(seenByA, [collaborationEvent(b.id, 'from-editor')]);

  for (const [user, joined] of [
    [a, owner],
    [b, editor],
    [viewer, readOnly],
  ] as const)
    await user.client.removeChannel(joined.channel);
});

test("a sender's messages reach the others in the order they were sent", async () => {
  const seenByA: string[] = [];
  const owner = a.client.channel(`studio-${project}`, { config: { broadcast: { self: false } } });
  owner.on('broadcast', { event: '*' }, (message) => seenByA.push(message.event));
  await new Promise<void>((resolve) => owner.subscribe((status) => status === 'SUBSCRIBED' && resolve()));
  const editor = await join(b, `studio-${project}`);

  // A collaboration event is checked against the database before it is relayed; a chat line
  // needs no check, and must still not overtake it.
  const sent = ['collaboration-event', 'chat', 'collaboration-event', 'chat'];
  await Promise.all(
    sent.map((event) =>
      editor.channel.send({ type: 'broadcast', event, payload: collaborationEvent(b.id, 'ordered') }),
    ),
  );
  await until('a to receive every message', () => (seenByA.length === sent.length ? true : undefined));
  assert.deepEqual(seenByA, sent);

  await a.client.removeChannel(owner);
  await b.client.removeChannel(editor.channel);
});

test('a collaboration event over HTTP is refused unless the caller may edit', async () => {
  const post = async (user: User, payload: unknown) => {
    const { data } = await user.client.auth.getSession();
    return fetch(`${backend.url}/realtime/v1/api/broadcast`, {
      method: 'POST',
      headers: {
        apikey: backend.anonKey,
        Authorization: `Bearer ${data.session!.access_token}`,
        'Content-Type': 'application/json',
      },
      body: JSON.stringify({ messages: [{ topic: `studio-${project}`, event: 'collaboration-event', payload }] }),
    });
  };
  assert.equal((await post(viewer, collaborationEvent(viewer.id, 't'))).status, 403);
  assert.equal((await post(b, collaborationEvent(a.id, 't'))).status, 403);
  assert.equal((await post(b, collaborationEvent(b.id, 't'))).status, 202);
});
