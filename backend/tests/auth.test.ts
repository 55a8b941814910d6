import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { SignJWT } from 'jose';
import type { MailMessage } from '../src/index.js';
import { raw, startTestBackend, type TestBackend } from './harness.js';

let backend: TestBackend;
before(async () => {
  backend = await startTestBackend({ signInAttempts: 4 });
});
after(() => backend.stop());

const PASSWORD = 'correct horse battery';
const uniqueEmail = (name: string) => `${name}-${Math.random().toString(36).slice(2, 8)}@example.test`;

async function mail(to: string): Promise<MailMessage[]> {
  const response = await raw(backend, `/mailbox/v1/messages?to=${encodeURIComponent(to)}`, {
    key: backend.serviceKey,
    headers: { Authorization: `Bearer ${backend.serviceKey}` },
  });
  assert.equal(response.status, 200);
  return (await response.json()) as MailMessage[];
}

test('sign-up returns a session with a real HS256 token at once by default', async () => {
  const client = backend.client();
  const email = uniqueEmail('new');
  const { data, error } = await client.auth.signUp({
    email,
    password: PASSWORD,
    options: { data: { display_name: 'New' } },
  });
  assert.equal(error, null);
  const session = data.session!;
  assert.equal(session.token_type, 'bearer');
  assert.ok(session.refresh_token.length >= 32);
  assert.ok(session.expires_at! > Date.now() / 1000);
  const [header, payload] = session.access_token
    .split('.')
    .slice(0, 2)
    .map((p) => JSON.parse(Buffer.from(p, 'base64url').toString()));
  assert.equal(header.alg, 'HS256');
  assert.equal(payload.sub, data.user!.id);
  assert.equal(payload.role, 'authenticated');
  assert.ok(payload.exp > payload.iat);
  assert.equal(data.user!.user_metadata.display_name, 'New');
  const user = await client.auth.getUser();
  assert.equal(user.data.user?.email, email);
});

describe('the error texts the sign-in page maps', () => {
  test('User already registered', async () => {
    const { email } = await backend.user('dup');
    const { error } = await backend.client().auth.signUp({ email: email.toUpperCase(), password: PASSWORD });
    assert.equal(error?.message, 'User already registered');
  });
  test('Password should be at least 6 characters', async () => {
    const { error } = await backend.client().auth.signUp({ email: uniqueEmail('short'), password: '12345' });
    assert.match(error?.message ?? '', /^Password should be at least 6 characters/);
  });
  test('Invalid login credentials, for a wrong password and for an unknown address alike', async () => {
    const { email } = await backend.user('wrong');
    for (const attempt of [
      { email, password: 'not the password' },
      { email: uniqueEmail('nobody'), password: PASSWORD },
    ]) {
      const { error, data } = await backend.client().auth.signInWithPassword(attempt);
      assert.equal(error?.message, 'Invalid login credentials');
      assert.equal(data.session, null);
    }
  });
});

test('sign-in attempts are limited per address', async () => {
  const { email } = await backend.user('limited');
  const statuses: number[] = [];
  for (let i = 0; i < 5; i++) {
    const { error } = await backend
      .client()
      .auth.signInWithPassword({ email, password: i < 4 ? 'wrong password' : PASSWORD });
    statuses.push(error?.status ?? 200);
  }
  assert.deepEqual(statuses, [400, 400, 400, 400, 429]);
});

test('a refresh token works once and a reused one ends the session', async () => {
  const { email, password } = await backend.user('refresh');
  const client = backend.client();
  const first = (await client.auth.signInWithPassword({ email, password })).data.session!;
  const refreshed = await client.auth.refreshSession({ refresh_token: first.refresh_token });
  assert.equal(refreshed.error, null);
  const second = refreshed.data.session!;
  assert.notEqual(second.refresh_token, first.refresh_token);
  assert.equal((await client.from('projects').select('id')).error, null);

  const replay = await backend.client().auth.refreshSession({ refresh_token: first.refresh_token });
  assert.match(replay.error?.message ?? '', /Already Used/);
  // The whole session has ended, including the newer tokens.
  const after = await backend.client().auth.refreshSession({ refresh_token: second.refresh_token });
  assert.ok(after.error);
  const read = await raw(backend, '/rest/v1/projects', { headers: { Authorization: `Bearer ${second.access_token}` } });
  assert.equal(read.status, 401);
});

test('after sign-out the session tokens are refused', async () => {
  const { client } = await backend.user('leaver');
  const token = (await client.auth.getSession()).data.session!.access_token;
  assert.equal((await client.auth.signOut()).error, null);
  const read = await raw(backend, '/rest/v1/projects', { headers: { Authorization: `Bearer ${token}` } });
  assert.equal(read.status, 401);
  assert.equal(typeof (await read.json()).message, 'string');
});

test('password recovery through the mailbox', async () => {
  const { email } = await backend.user('forgetful');
  const client = backend.client();
  const { error } = await client.auth.resetPasswordForEmail(email, {
    redirectTo: 'http://127.0.0.1:8080/reset-password',
  });
  assert.equal(error, null);
  const [message] = await mail(email);
  assert.ok(message, 'a reset mail arrived');
  const link = new URL(message.links[0]!);
  assert.equal(link.origin + link.pathname, 'http://127.0.0.1:8080/reset-password');
  assert.equal(link.searchParams.get('type'), 'recovery');

  const verified = await client.auth.verifyOtp({ token_hash: link.searchParams.get('token_hash')!, type: 'recovery' });
  assert.equal(verified.error, null);
  assert.equal((await client.auth.updateUser({ password: 'a brand new password' })).error, null);
  assert.equal(
    (await backend.client().auth.signInWithPassword({ email, password: 'a brand new password' })).error,
    null,
  );
  // The link works once.
  const again = await backend
    .client()
    .auth.verifyOtp({ token_hash: link.searchParams.get('token_hash')!, type: 'recovery' });
  assert.match(again.error?.message ?? '', /invalid or has expired/);
  // Unknown addresses get the same answer and no mail.
  assert.equal((await client.auth.resetPasswordForEmail(uniqueEmail('ghost'))).error, null);
});

test('the mailbox is closed to callers without the service key', async () => {
  const response = await raw(backend, '/mailbox/v1/messages');
  assert.equal(response.status, 403);
});

describe('confirmation mode', () => {
  let confirming: TestBackend;
  before(async () => {
    confirming = await startTestBackend({ confirmEmails: true });
  });
  after(() => confirming.stop());

  test('sign-in waits for the e-mail link, which then signs the user in', async () => {
    const email = uniqueEmail('confirm');
    const client = confirming.client();
    const signup = await client.auth.signUp({
      email,
      password: PASSWORD,
      options: { emailRedirectTo: 'http://127.0.0.1:8080/dashboard' },
    });
    assert.equal(signup.error, null);
    assert.equal(signup.data.session, null);
    const early = await client.auth.signInWithPassword({ email, password: PASSWORD });
    assert.equal(early.error?.message, 'Email not confirmed');

    const box = await raw(confirming, `/mailbox/v1/messages?to=${encodeURIComponent(email)}`, {
      key: confirming.serviceKey,
      headers: { Authorization: `Bearer ${confirming.serviceKey}` },
    });
    const [message] = (await box.json()) as MailMessage[];
    const followed = await fetch(message!.links[0]!, { redirect: 'manual' });
    assert.equal(followed.status, 303);
    const target = new URL(followed.headers.get('location')!);
    assert.equal(target.origin + target.pathname, 'http://127.0.0.1:8080/dashboard');
    const fragment = new URLSearchParams(target.hash.slice(1));
    assert.ok(fragment.get('access_token'));
    assert.equal(fragment.get('type'), 'signup');

    assert.equal((await client.auth.signInWithPassword({ email, password: PASSWORD })).error, null);
  });

  test('links never send tokens to another site', async () => {
    const email = uniqueEmail('redirect');
    await confirming
      .client()
      .auth.signUp({ email, password: PASSWORD, options: { emailRedirectTo: 'https://evil.example/steal' } });
    const box = await raw(confirming, `/mailbox/v1/messages?to=${encodeURIComponent(email)}`, {
      key: confirming.serviceKey,
      headers: { Authorization: `Bearer ${confirming.serviceKey}` },
    });
    const [message] = (await box.json()) as MailMessage[];
    const followed = await fetch(message!.links[0]!, { redirect: 'manual' });
    assert.notEqual(new URL(followed.headers.get('location')!).hostname, 'evil.example');
  });
});

describe('forged and expired tokens', () => {
  const sign = async (secret: Uint8Array, claims: Record<string, unknown>, expiresAt: number) =>
    new SignJWT(claims)
      .setProtectedHeader({ alg: 'HS256' })
      .setIssuer('quorvale-local')
      .setIssuedAt()
      .setExpirationTime(expiresAt)
      .sign(secret);

  test('each is answered 401 with a JSON error', async () => {
    const { id } = await backend.user('victim');
    const secret = new Uint8Array(
      Buffer.from((await readFile(join(backend.dataDir, 'jwt-secret'), 'utf8')).trim(), 'base64url'),
    );
    const now = Math.floor(Date.now() / 1000);
    const claims = { role: 'authenticated', sub: id, session_id: '00000000-0000-0000-0000-000000000000' };
    const tokens: Record<string, string> = {
      'signed with another secret': await sign(
        new TextEncoder().encode('not the installation secret at all, no'),
        claims,
        now + 600,
      ),
      expired: await sign(secret, claims, now - 10),
      'unsigned (alg none)': `${Buffer.from('{"alg":"none"}').toString('base64url')}.${Buffer.from(JSON.stringify({ ...claims, role: 'service_role' })).toString('base64url')}.`,
      'an unknown role': await sign(secret, { ...claims, role: 'postgres' }, now + 600),
      garbage: 'definitely.not.a-token',
    };
    for (const [name, token] of Object.entries(tokens)) {
      for (const path of [
        '/rest/v1/projects',
        '/auth/v1/user',
        '/storage/v1/object/list/audio',
        '/functions/v1/audio-url',
      ]) {
        const response = await raw(backend, path, {
          method: path.includes('list') || path.includes('functions') ? 'POST' : 'GET',
          headers: { Authorization: `Bearer ${token}` },
          body: path.includes('list') || path.includes('functions') ? '{}' : undefined,
        });
        assert.equal(response.status, 401, `${name} at ${path}`);
        const body = (await response.json()) as Record<string, unknown>;
        assert.ok(
          typeof body.message === 'string' || typeof body.msg === 'string',
          `${name} at ${path}: ${JSON.stringify(body)}`,
        );
      }
    }
    const noKey = await fetch(`${backend.url}/rest/v1/projects`);
    assert.equal(noKey.status, 401);
  });
});
