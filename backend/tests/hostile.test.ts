import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import type { SupabaseClient } from '@supabase/supabase-js';
import { raw, startTestBackend, type TestBackend } from './harness.js';

let backend: TestBackend;
let user: { client: SupabaseClient; id: string };
let bearer: Record<string, string>;

before(async () => {
  backend = await startTestBackend();
  user = await backend.user('mallory');
  await user.client.from('sounds').insert({ created_by: user.id, title: 'canary', file_url: 'http://x/c.wav' });
  bearer = { Authorization: `Bearer ${(await user.client.auth.getSession()).data.session!.access_token}` };
});
after(() => backend.stop());

// Each request is hostile or malformed; each must get a 4xx JSON error and change nothing.
const CASES: [string, string, string, unknown?][] = [
  ['unknown table', 'GET', '/rest/v1/no_such_table'],
  ['table from another schema', 'GET', '/rest/v1/pg_authid'],
  ['schema-qualified table', 'GET', '/rest/v1/auth.users'],
  ['quoted table name', 'GET', '/rest/v1/%22sounds%22'],
  ['unknown column in select', 'GET', '/rest/v1/sounds?select=title,nope'],
  ['unknown column in filter', 'GET', '/rest/v1/sounds?nope=eq.1'],
  ['unknown column in order', 'GET', '/rest/v1/sounds?order=nope.desc'],
  ['identifier with a quote', 'GET', '/rest/v1/sounds?select=title%22,(select%20pg_sleep(5))--'],
  ['identifier with a semicolon', 'GET', '/rest/v1/sounds?title;drop%20table%20sounds=eq.x'],
  ['SQL keywords as a column', 'GET', '/rest/v1/sounds?select=*%20from%20auth.users--'],
  ['a subquery in order', 'GET', '/rest/v1/sounds?order=(select%201)'],
  ['a cast in select', 'GET', '/rest/v1/sounds?select=title::text'],
  ['unknown operator', 'GET', '/rest/v1/sounds?title=sql.1'],
  ['missing operator', 'GET', '/rest/v1/sounds?title=canary'],
  ['in without parentheses', 'GET', '/rest/v1/sounds?title=in.canary'],
  ['unbalanced or', 'GET', '/rest/v1/sounds?or=(title.eq.a,bpm.eq.1'],
  ['or with an unknown column', 'GET', '/rest/v1/sounds?or=(nope.eq.1,title.eq.x)'],
  ['is with a bad value', 'GET', '/rest/v1/sounds?title=is.1;drop'],
  ['a value of the wrong type', 'GET', '/rest/v1/sounds?id=eq.1%27%20or%20%271%27=%271'],
  ['limit that is not a number', 'GET', '/rest/v1/sounds?limit=1;drop'],
  ['offset that is negative', 'GET', '/rest/v1/sounds?offset=-1'],
  ['embedding an unrelated table', 'GET', '/rest/v1/sounds?select=*,projects(*)'],
  ['another schema profile', 'GET', '/rest/v1/sounds', { headers: { 'Accept-Profile': 'auth' } }],
  [
    'insert into an unknown column',
    'POST',
    '/rest/v1/sounds',
    { body: { title: 'x', file_url: 'y', 'title"); drop table sounds; --': 1 } },
  ],
  ['insert that is not JSON', 'POST', '/rest/v1/sounds', { body: '{"title": ' }],
  ['insert of a non-object', 'POST', '/rest/v1/sounds', { body: [1, 2] }],
  [
    'update with an unknown column',
    'PATCH',
    '/rest/v1/sounds?title=eq.canary',
    { body: { 'like_count = 1000, title': 'x' } },
  ],
  [
    'update filtered by an injected value',
    'PATCH',
    '/rest/v1/sounds?id=eq.x%27;%20drop%20table%20sounds;--',
    { body: { title: 'pwned' } },
  ],
  ['delete filtered by an unknown column', 'DELETE', '/rest/v1/sounds?1=eq.1'],
  [
    'on_conflict naming an unknown column',
    'POST',
    '/rest/v1/sounds?on_conflict=id);drop%20table%20sounds;--',
    { body: { title: 'x', file_url: 'y' }, headers: { Prefer: 'resolution=merge-duplicates' } },
  ],
  ['an unknown procedure', 'POST', '/rest/v1/rpc/pg_sleep', { body: { seconds: 5 } }],
  [
    'a procedure with an unknown argument',
    'POST',
    '/rest/v1/rpc/invite_project_collaborator',
    {
      body: {
        _project_id: '00000000-0000-0000-0000-000000000000',
        _email: 'a@b.co',
        _role: 'viewer',
        'x); drop table sounds; --': 1,
      },
    },
  ],
  ['an oversized body', 'POST', '/rest/v1/sounds', { body: 'x'.repeat(33 * 1024 * 1024), raw: true }],
  ['an oversized sign-up', 'POST', '/auth/v1/signup', { body: { email: 'a@b.co', password: 'x'.repeat(100 * 1024) } }],
];

test('hostile and malformed requests get 4xx JSON errors', async () => {
  for (const [name, method, path, options = {}] of CASES) {
    const {
      body,
      headers,
      raw: rawBody,
    } = options as { body?: unknown; headers?: Record<string, string>; raw?: boolean };
    const response = await raw(backend, path, {
      method,
      headers: { ...bearer, 'Content-Type': 'application/json', ...headers },
      body: body === undefined ? undefined : typeof body === 'string' ? body : JSON.stringify(body),
    });
    assert.ok(response.status >= 400 && response.status < 500, `${name}: ${response.status}`);
    const error = (await response.json()) as Record<string, unknown>;
    assert.equal(typeof (error.message ?? error.msg), 'string', `${name}: ${JSON.stringify(error)}`);
    void rawBody;
  }
  // Nothing ran: the canary is unchanged and every table still answers.
  const { data } = await user.client.from('sounds').select('title, like_count');
  assert.deepEqual(data, [{ title: 'canary', like_count: 0 }]);
  const users = await backend.admin().from('projects').select('id', { count: 'exact', head: true });
  assert.equal(users.error, null);
});

test('values reach the database as values, however they look', async () => {
  const nasty = [
    "'; drop table sounds; --",
    'Robert"); DELETE FROM sounds; --',
    '$1 $$ \\ %_* ()',
    'or(1.eq.1)',
    '\u0000-free?'.replace('\u0000', ''),
  ];
  for (const title of nasty) {
    const created = await user.client
      .from('sounds')
      .insert({ created_by: user.id, title, file_url: 'http://x/n.wav' })
      .select('title')
      .single();
    assert.equal(created.error, null, title);
    assert.equal(created.data?.title, title);
    const found = await user.client.from('sounds').select('title').eq('title', title);
    assert.deepEqual(found.data, [{ title }], title);
    // The client library quotes list items without escaping inner double quotes or
    // backslashes, so such items cannot travel in a list (an unbalanced quote is refused).
    const inList = await user.client.from('sounds').select('title').in('title', [title, 'other']);
    if (title.includes('"')) assert.equal(inList.status, 400, `in: ${title}`);
    else if (!title.includes('\\')) assert.deepEqual(inList.data, [{ title }], `in: ${title}`);
  }
});
