import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { after, before, test } from 'node:test';
import type { SupabaseClient } from '@supabase/supabase-js';
import { TEST_CONTROLS_VARIABLE } from '../src/testing/routes.js';
import { raw, startTestBackend, type TestBackend } from './harness.js';

type User = { client: SupabaseClient; id: string };
let backend: TestBackend;
let a: User;

before(async () => {
  process.env[TEST_CONTROLS_VARIABLE] = '1';
  try {
    backend = await startTestBackend();
  } finally {
    process.env[TEST_CONTROLS_VARIABLE] = '';
  }
  a = await backend.user('a');
});
after(() => backend.stop());

/** Sends a script to the test controls with the service key. */
async function script(body: Record<string, unknown>, on: TestBackend = backend): Promise<Response> {
  return raw(on, '/testing/v1/generations', {
    key: on.serviceKey,
    method: 'POST',
    headers: { Authorization: `Bearer ${on.serviceKey}`, 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
}

async function rowOf(requestId: string) {
  const { data } = await backend.admin().from('ai_generations').select('*').eq('request_id', requestId);
  return data?.[0];
}

/** Calls the function with the caller's session directly, to read status and body whatever they are. */
async function generate(user: User, body: Record<string, unknown>, signal?: AbortSignal): Promise<Response> {
  const token = (await user.client.auth.getSession()).data.session!.access_token;
  return raw(backend, '/functions/v1/elevenlabs-music', {
    method: 'POST',
    headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
    signal,
  });
}

test('a generation stores its audio as the caller and completes its row with request id and metadata', async () => {
  const requestId = randomUUID();
  const { data, error } = await a.client.functions.invoke('elevenlabs-music', {
    body: {
      prompt: 'warm lo-fi groove with Rhodes',
      provider: 'elevenlabs',
      duration: 4,
      bpm: 84,
      key: 'D',
      genre: 'Lo-Fi',
      mood: 'Chill',
      title: 'warm lo-fi groove',
      kind: 'music',
      metadata: { source: 'generate-page', genre: 'Lo-Fi', provider: 'elevenlabs' },
      requestId,
    },
  });
  assert.equal(error, null);
  assert.equal(data.isDemo, true);
  assert.equal(data.provider, 'quorvale-local-generator');
  assert.equal(data.duration, 4);
  assert.match(data.audioUrl, new RegExp(`/storage/v1/object/public/audio/generated/${a.id}/[0-9a-f-]+\\.wav$`));

  const row = await rowOf(requestId);
  assert.equal(row.id, data.generationId);
  assert.equal(row.user_id, a.id);
  assert.equal(row.status, 'completed');
  assert.equal(row.type, 'music');
  assert.equal(row.model, 'elevenlabs-music');
  assert.equal(row.result_url, data.audioUrl);
  assert.deepEqual(
    {
      title: row.metadata.title,
      duration: row.metadata.duration,
      bpm: row.metadata.bpm,
      key: row.metadata.key,
      genre: row.metadata.genre,
      mood: row.metadata.mood,
      source: row.metadata.source,
      provider: row.metadata.provider,
      requestedProvider: row.metadata.requestedProvider,
      isDemo: row.metadata.isDemo,
    },
    {
      title: 'warm lo-fi groove',
      duration: 4,
      bpm: 84,
      key: 'D Major',
      genre: 'Lo-Fi',
      mood: 'Chill',
      source: 'generate-page',
      provider: 'quorvale-local-generator',
      requestedProvider: 'elevenlabs',
      isDemo: true,
    },
  );

  // The stored file is the caller's, readable through the signing function, and a 4 s WAV.
  const signed = await a.client.functions.invoke('audio-url', { body: { urls: [data.audioUrl] } });
  const file = new Uint8Array(await (await fetch(signed.data.signed[data.audioUrl])).arrayBuffer());
  assert.equal(new TextDecoder().decode(file.subarray(8, 12)), 'WAVE');
  assert.equal(file.length, 44 + 4 * 44100 * 2 * 2);

  // The same request id again answers with the first generation instead of making a second.
  const again = await a.client.functions.invoke('elevenlabs-music', { body: { prompt: 'anything', requestId } });
  assert.equal(again.data.generationId, data.generationId);
  const { count } = await backend
    .admin()
    .from('ai_generations')
    .select('id', { count: 'exact', head: true })
    .eq('user_id', a.id)
    .eq('request_id', requestId);
  assert.equal(count, 1);
});

test('bad requests are refused with their texts and write no row; durations are clamped', async () => {
  const refusals: [Record<string, unknown>, number, string, string?][] = [
    [{ prompt: '   ' }, 400, 'Please enter a prompt'],
    [{ prompt: 'x'.repeat(4001) }, 400, 'The prompt is too long: at most 4,000 characters'],
    [{ prompt: 'beat\u0000drop' }, 400, 'The prompt contains control characters'],
    [{ prompt: 'song', lyrics: 'la\u001b[31m' }, 400, 'The lyrics contain control characters'],
    [{ prompt: 'song', provider: 'other' }, 400, 'Unknown provider "other": use "elevenlabs" or "stable-audio"'],
    [{ prompt: 'song', kind: 'video' }, 400, 'Unknown kind "video": use "music" or "sound-effects"'],
    [{ prompt: 'song', key: 'H' }, 400, 'Unknown key "H": use a note from C to B, optionally with "major" or "minor"'],
    [
      { prompt: 'song', provider: 'stable-audio', lyrics: 'hello world' },
      400,
      'Lyrics need the ElevenLabs provider: Stable Audio and sound effects have no vocals',
      'lyrics_unsupported',
    ],
  ];
  for (const [body, status, error, code] of refusals) {
    const requestId = randomUUID();
    const response = await generate(a, { ...body, requestId });
    assert.equal(response.status, status, error);
    assert.deepEqual(await response.json(), code ? { error, code } : { error });
    assert.equal(await rowOf(requestId), undefined);
  }
  const signedOut = await backend.client().functions.invoke('elevenlabs-music', { body: { prompt: 'song' } });
  assert.equal(signedOut.response?.status, 401);
  assert.equal((await signedOut.response!.json()).error, 'Please sign in to generate audio');

  const clamps: [Record<string, unknown>, number][] = [
    [{ provider: 'stable-audio', duration: 2.6 }, 3],
    [{ provider: 'stable-audio', duration: 0.2 }, 1],
    [{ provider: 'elevenlabs', duration: -5 }, 3],
    [{ kind: 'sound-effects', duration: 0.1 }, 0.5],
  ];
  for (const [body, seconds] of clamps) {
    const response = await generate(a, { prompt: 'short loop', ...body });
    assert.equal(response.status, 200);
    assert.equal((await response.json()).duration, seconds, JSON.stringify(body));
  }
});

test('scripted failures answer their status, with or without a failed row', async () => {
  const quota = randomUUID();
  assert.equal((await script({ requestId: quota, failStatus: 402, failMessage: 'Credits depleted' })).status, 201);
  const refused = await generate(a, { prompt: 'song', requestId: quota });
  assert.equal(refused.status, 402);
  assert.deepEqual(await refused.json(), { error: 'Credits depleted' });
  assert.equal(await rowOf(quota), undefined);

  // A script without a request id is for the next request.
  await script({ failStatus: 500, failMessage: 'Upstream exploded', writeRow: true });
  const next = randomUUID();
  const failed = await generate(a, { prompt: 'song', requestId: next });
  assert.equal(failed.status, 500);
  const row = await rowOf(next);
  assert.equal(row.status, 'failed');
  assert.equal(row.error_message, 'Upstream exploded');

  // A failing generator marks its row failed with the message, through the real path.
  const broken = randomUUID();
  await script({ requestId: broken, generatorError: 'out of ideas' });
  const response = await generate(a, { prompt: 'song', requestId: broken, duration: 3 });
  assert.equal(response.status, 500);
  assert.deepEqual(await response.json(), { error: 'Generation failed: out of ideas' });
  assert.equal((await rowOf(broken)).status, 'failed');
  assert.equal((await rowOf(broken)).error_message, 'Generation failed: out of ideas');

  const bad = await script({ failStatus: 418 });
  assert.equal(bad.status, 400);
  assert.match((await bad.json()).message, /failStatus must be one of 400, 401, 402, 429, 500/);
});

test('a held reply never arrives while its row completes; the controls count the requests', async () => {
  await raw(backend, '/testing/v1/generations', {
    key: backend.serviceKey,
    method: 'DELETE',
    headers: { Authorization: `Bearer ${backend.serviceKey}` },
  });
  const requestId = randomUUID();
  await script({ requestId, reply: 'never', completeAfterMs: 300 });
  const gaveUp = new AbortController();
  const pending = generate(a, { prompt: 'song', requestId, duration: 3 }, gaveUp.signal);
  let row;
  for (let i = 0; i < 200 && row?.status !== 'completed'; i++) {
    await new Promise((resolve) => setTimeout(resolve, 50));
    row = await rowOf(requestId);
  }
  assert.equal(row.status, 'completed');
  assert.ok(row.result_url);
  const settled = await Promise.race([pending.then(() => 'replied'), new Promise((r) => setTimeout(r, 300, 'held'))]);
  assert.equal(settled, 'held');
  gaveUp.abort();
  await assert.rejects(pending);

  const delayed = randomUUID();
  await script({ requestId: delayed, replyAfterMs: 400 });
  const started = Date.now();
  assert.equal((await generate(a, { prompt: 'song', requestId: delayed, duration: 3 })).status, 200);
  assert.ok(Date.now() - started >= 400);

  const state = await (
    await raw(backend, '/testing/v1/generations', {
      key: backend.serviceKey,
      headers: { Authorization: `Bearer ${backend.serviceKey}` },
    })
  ).json();
  assert.deepEqual(
    state.received.map((r: { requestId: string; userId: string }) => [r.requestId, r.userId]),
    [
      [requestId, a.id],
      [delayed, a.id],
    ],
  );
  assert.deepEqual(state.waiting, []);
});

test('test controls need the service key, and a backend started without them refuses them', async () => {
  const asUser = await raw(backend, '/testing/v1/generations', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ failStatus: 500 }),
  });
  assert.equal(asUser.status, 403);

  const plain = await startTestBackend();
  try {
    const refused = await script({ failStatus: 500 }, plain);
    assert.equal(refused.status, 403);
    assert.equal(
      (await refused.json()).message,
      'Test controls are off; start the backend with QUORVALE_BACKEND_TEST_CONTROLS=1',
    );
  } finally {
    await plain.stop();
  }
});
