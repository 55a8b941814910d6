import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import type { SupabaseClient } from '@supabase/supabase-js';
import { raw, startTestBackend, type TestBackend } from './harness.js';

type User = { client: SupabaseClient; id: string; email: string };
let backend: TestBackend;
let a: User;
let b: User;

before(async () => {
  backend = await startTestBackend();
  a = await backend.user('a');
  b = await backend.user('b');
});
after(() => backend.stop());

test('audio-url signs the addresses the caller may read and refuses the others', async () => {
  await a.client.storage
    .from('audio')
    .upload(`${a.id}/mine.wav`, new Uint8Array([1, 2, 3]), { contentType: 'audio/wav' });
  await b.client.storage.from('audio').upload(`${b.id}/theirs.wav`, new Uint8Array([4]), { contentType: 'audio/wav' });
  const mine = a.client.storage.from('audio').getPublicUrl(`${a.id}/mine.wav`).data.publicUrl;
  const theirs = a.client.storage.from('audio').getPublicUrl(`${b.id}/theirs.wav`).data.publicUrl;
  const external = 'https://cdn.example/loop.mp3';
  const { data, error } = await a.client.functions.invoke('audio-url', { body: { urls: [mine, theirs, external] } });
  assert.equal(error, null);
  assert.deepEqual(Object.keys(data.signed), [mine]);
  assert.deepEqual(data.refused, [theirs]);
  const fetched = await fetch(data.signed[mine]);
  assert.deepEqual([...new Uint8Array(await fetched.arrayBuffer())], [1, 2, 3]);
  // A signed address signs again (the client may hold either form).
  const resigned = await a.client.functions.invoke('audio-url', { body: { urls: [data.signed[mine]] } });
  assert.equal(Object.keys(resigned.data.signed).length, 1);

  const bad = await a.client.functions.invoke('audio-url', { body: { urls: 'not a list' } });
  assert.equal(bad.response?.status, 400);
});

test('log-events stores JSON batches and header-less text beacons, redacted', async () => {
  const token = (await a.client.auth.getSession()).data.session!.access_token;
  const batch = {
    sessionId: 's-1',
    appVersion: 'abc123',
    platform: 'web',
    userAgent: 'test',
    errors: [
      {
        occurredAt: new Date().toISOString(),
        fingerprint: 'deadbeef',
        severity: 'error',
        source: 'app',
        message: `Failed for ${a.email} with Bearer ${token}`,
        context: { password: 'hunter22', url: 'http://x/cb?access_token=abc&x=1' },
      },
    ],
    usage: [{ occurredAt: new Date().toISOString(), eventType: 'page_view', pagePath: '/studio' }],
  };
  const sent = await a.client.functions.invoke('log-events', { body: batch });
  assert.equal(sent.error, null);
  assert.equal(sent.data.accepted, 2);
  const beacon = await fetch(`${backend.url}/functions/v1/log-events`, {
    method: 'POST',
    headers: { 'Content-Type': 'text/plain;charset=UTF-8' },
    body: JSON.stringify({ ...batch, errors: [], usage: [{ eventType: 'page_view', pagePath: '/beacon' }] }),
  });
  assert.equal(beacon.status, 202);

  const stored = await backend.admin().from('client_reports').select('kind, user_id, record').order('received_at');
  assert.equal(stored.data?.length, 3);
  const text = JSON.stringify(stored.data);
  for (const secret of [a.email, token, 'hunter22', 'access_token=abc'])
    assert.ok(!text.includes(secret), `stored ${secret}`);
  assert.equal(stored.data![0]!.user_id, a.id);
  assert.equal(stored.data![2]!.user_id, null);
  assert.equal((stored.data![0]!.record as { fingerprint: string }).fingerprint, 'deadbeef');
  const oversized = await fetch(`${backend.url}/functions/v1/log-events`, {
    method: 'POST',
    body: 'x'.repeat(300 * 1024),
  });
  assert.equal(oversized.status, 413);
  // Each person reads back what their own sessions sent, and nothing else; nobody writes.
  const readBack = await a.client.from('client_reports').select('kind, user_id').order('received_at');
  assert.deepEqual(readBack.data, [
    { kind: 'error', user_id: a.id },
    { kind: 'usage', user_id: a.id },
  ]);
  assert.deepEqual((await b.client.from('client_reports').select('*')).data, []);
  const forged = await b.client.from('client_reports').insert({ kind: 'error', user_id: b.id, record: {} });
  assert.equal(forged.status, 403);
});

test('log-events redacts again what a page failed to redact, keeps only record fields and caps sizes', async () => {
  const refreshToken = (await b.client.auth.getSession()).data.session!.refresh_token;
  const hosted = 'x7Kp2mQz9LwA'; // the short refresh tokens of hosted deployments
  const sent = await b.client.functions.invoke('log-events', {
    body: {
      errors: [
        {
          fingerprint: '0badf00d',
          severity: 'fatal',
          source: 'promise',
          message: `AuthApiError: Invalid Refresh Token: ${refreshToken} (refresh_token: ${hosted})`,
          context: { prompt: 'a song about Ann', lyrics: 'la', trackCount: 3, deep: { a: { b: { c: { d: 1 } } } } },
          extra: 'not a record field',
        },
        {
          message: 'why '.repeat(12_500),
          stack: 'at x\n'.repeat(5_000),
          context: { list: Array(100).fill('zz '.repeat(300)) },
        },
        'not a record',
      ],
      usage: [{ eventType: 'generate_started', metadata: { prompt: 'secret idea', seconds: 30 } }],
    },
  });
  assert.equal(sent.error, null);
  assert.equal(sent.data.accepted, 3);
  const stored = await backend
    .admin()
    .from('client_reports')
    .select('kind, user_id, record')
    .eq('user_id', b.id)
    .order('received_at');
  const text = JSON.stringify(stored.data);
  for (const secret of [refreshToken, hosted, 'Ann', 'secret idea', 'not a record field']) {
    assert.ok(!text.includes(secret), `stored ${secret}`);
  }
  const [first, long, use] = stored.data!.map((row) => row.record as Record<string, unknown>);
  assert.equal(first!.message, 'AuthApiError: Invalid Refresh Token: <redacted> (refresh_token: <redacted>)');
  assert.deepEqual(first!.context, { trackCount: 3, deep: { a: { b: { c: '<nested>' } } } });
  assert.equal(first!.severity, 'fatal');
  assert.equal((long!.message as string).length, 501);
  assert.equal(long!.truncated, true);
  assert.equal(long!.context, undefined);
  assert.ok(JSON.stringify(long).length <= 8_000);
  assert.deepEqual(use!.metadata, { seconds: 30 });
});

test('the recent-errors page answers the service key only, with report texts escaped', async () => {
  await backend.client().functions.invoke('log-events', {
    body: { errors: [{ severity: 'error', source: 'window', message: '<img src=x onerror=alert(1)> broke' }] },
  });
  const pageAddress = `${backend.url}/diagnostics/errors`;
  const session = (await a.client.auth.getSession()).data.session!.access_token;
  const strangers: Record<string, string>[] = [{}, { Authorization: `Bearer ${session}` }, { apikey: backend.anonKey }];
  for (const headers of strangers) {
    const refused = await fetch(pageAddress, { headers });
    assert.equal(refused.status, 401);
    assert.match(refused.headers.get('www-authenticate') ?? '', /^Basic /);
  }
  const basic = Buffer.from(`owner:${backend.serviceKey}`).toString('base64');
  const shown = await fetch(pageAddress, { headers: { Authorization: `Basic ${basic}` } });
  assert.equal(shown.status, 200);
  assert.equal(shown.headers.get('cache-control'), 'no-store');
  const html = await shown.text();
  assert.ok(html.includes('&lt;img src=x onerror=alert(1)&gt; broke'));
  assert.ok(!html.includes('<img'));
});

test('send-email delivers the welcome mail to the caller only, in the local mailbox', async () => {
  const { data, error } = await a.client.functions.invoke('send-email', {
    body: { action: 'welcome', name: 'a', to: b.email },
  });
  assert.equal(error, null);
  assert.deepEqual(data, { sent: true, isDemo: true, delivery: 'local-mailbox' });
  const read = async (to: string) =>
    (await (
      await raw(backend, `/mailbox/v1/messages?to=${encodeURIComponent(to)}`, {
        key: backend.serviceKey,
        headers: { Authorization: `Bearer ${backend.serviceKey}` },
      })
    ).json()) as { subject: string }[];
  assert.deepEqual(
    (await read(a.email)).map((m) => m.subject),
    ['Welcome to Quorvale'],
  );
  assert.deepEqual(await read(b.email), []);
  const anonymous = await backend.client().functions.invoke('send-email', { body: { action: 'welcome', name: 'x' } });
  assert.equal(anonymous.response?.status, 401);
});

test('unknown functions answer 404 and callers without a key 401, as JSON', async () => {
  const unknown = await a.client.functions.invoke('no-such-function', { body: {} });
  assert.equal(unknown.response?.status, 404);
  assert.match((await unknown.response!.json()).error, /no-such-function/);
  const keyless = await fetch(`${backend.url}/functions/v1/audio-url`, { method: 'POST', body: '{}' });
  assert.equal(keyless.status, 401);
  assert.equal(typeof (await keyless.json()).message, 'string');
});
