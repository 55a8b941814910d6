import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import type { SupabaseClient } from '@supabase/supabase-js';
import { raw, startTestBackend, type TestBackend } from './harness.js';

type User = { client: SupabaseClient; id: string };
let backend: TestBackend;
let a: User;
let b: User;

// 256 distinct bytes: any wrong offset in a range shows.
const AUDIO = new Uint8Array(256).map((_, i) => i);

before(async () => {
  backend = await startTestBackend();
  a = await backend.user('a');
  b = await backend.user('b');
});
after(() => backend.stop());

const token = async (user: User) => (await user.client.auth.getSession()).data.session!.access_token;

test('upload raw and multipart, refuse a second upload unless upsert', async () => {
  const path = `${a.id}/take-1.wav`;
  const first = await a.client.storage.from('audio').upload(path, AUDIO, { contentType: 'audio/wav' });
  assert.equal(first.error, null, JSON.stringify(first.error));
  assert.equal(first.data?.fullPath, `audio/${path}`);
  const again = await a.client.storage.from('audio').upload(path, AUDIO, { contentType: 'audio/wav' });
  assert.equal((again.error as { statusCode?: string } | null)?.statusCode, '409');
  const replaced = await a.client.storage
    .from('audio')
    .upload(path, new Uint8Array([9, 9, 9]), { contentType: 'audio/wav', upsert: true });
  assert.equal(replaced.error, null);
  const downloaded = await a.client.storage.from('audio').download(path);
  assert.deepEqual(new Uint8Array(await downloaded.data!.arrayBuffer()), new Uint8Array([9, 9, 9]));

  const form = await a.client.storage
    .from('sounds')
    .upload(`generated/${a.id}/blob.mp3`, new Blob([AUDIO], { type: 'audio/mpeg' }));
  assert.equal(form.error, null, JSON.stringify(form.error));
  const info = await raw(backend, `/storage/v1/object/sounds/generated/${a.id}/blob.mp3`, {
    headers: { Authorization: `Bearer ${await token(a)}` },
  });
  assert.equal(info.headers.get('content-type'), 'audio/mpeg');
  assert.deepEqual(new Uint8Array(await info.arrayBuffer()), AUDIO);
});

test('users write only under their own folders', async () => {
  const allowed = [
    `${a.id}/x.wav`,
    `generated/${a.id}/x.wav`,
    `recordings/${a.id}/x.wav`,
    `exports/${a.id}/mix.wav`,
    `daw-import/${a.id}/1-x.wav`,
  ];
  for (const path of allowed) {
    const { error } = await a.client.storage.from('audio').upload(path, AUDIO, { contentType: 'audio/wav' });
    assert.equal(error, null, `${path}: ${JSON.stringify(error)}`);
  }
  const refused = [`${b.id}/x.wav`, `generated/${b.id}/x.wav`, 'shared/x.wav', `recordings/x.wav`, `x.wav`];
  for (const path of refused) {
    const { error } = await a.client.storage.from('audio').upload(path, AUDIO, { contentType: 'audio/wav' });
    assert.equal((error as { statusCode?: string } | null)?.statusCode, '403', path);
  }
  const anonymous = await backend.client().storage.from('audio').upload(`${a.id}/anon.wav`, AUDIO);
  assert.ok(anonymous.error);
});

test("another user can neither read, sign, list nor remove a user's files", async () => {
  const path = `${a.id}/private.wav`;
  await a.client.storage.from('audio').upload(path, AUDIO, { contentType: 'audio/wav' });
  assert.ok((await b.client.storage.from('audio').download(path)).error);
  assert.ok((await b.client.storage.from('audio').createSignedUrl(path, 60)).error);
  const listed = await b.client.storage.from('audio').list(a.id);
  assert.deepEqual(listed.data, []);
  const removed = await b.client.storage.from('audio').remove([path]);
  assert.deepEqual(removed.data, []);
  assert.equal((await a.client.storage.from('audio').download(path)).error, null, 'still there for its owner');
  const publicUrl = a.client.storage.from('audio').getPublicUrl(path).data.publicUrl;
  assert.equal((await fetch(publicUrl)).status, 404, 'a private object has no public address');
});

test('objects of public rows are readable by anyone; of shared projects by collaborators', async () => {
  const path = `${a.id}/published.wav`;
  await a.client.storage.from('audio').upload(path, AUDIO, { contentType: 'audio/wav' });
  const publicUrl = a.client.storage.from('audio').getPublicUrl(path).data.publicUrl;
  await a.client.from('sounds').insert({ created_by: a.id, title: 'Published', file_url: publicUrl, is_public: true });
  const response = await fetch(publicUrl);
  assert.equal(response.status, 200);
  assert.deepEqual(new Uint8Array(await response.arrayBuffer()), AUDIO);

  const clipPath = `${a.id}/clip.wav`;
  await a.client.storage.from('sounds').upload(clipPath, AUDIO, { contentType: 'audio/wav' });
  const clipUrl = a.client.storage.from('sounds').getPublicUrl(clipPath).data.publicUrl;
  const project = await a.client
    .from('projects')
    .insert({ user_id: a.id, name: 'Duet', tracks: [{ id: 't', clips: [{ audioUrl: clipUrl }] }] })
    .select('id')
    .single();
  assert.ok((await b.client.storage.from('sounds').createSignedUrl(clipPath, 60)).error, 'not shared yet');
  await a.client.rpc('invite_project_collaborator', {
    _project_id: project.data!.id,
    _email: (await b.client.auth.getUser()).data.user!.email,
    _role: 'viewer',
  });
  const signed = await b.client.storage.from('sounds').createSignedUrl(clipPath, 60);
  assert.equal(signed.error, null, JSON.stringify(signed.error));
});

test("a project opens the objects its stored tracks name, in every stored form, and no other project's", async () => {
  const base = `${backend.url}/storage/v1/object`;
  // [bucket, object name, the address a stored project holds]
  const named: [string, string, string][] = [
    ['audio', `${a.id}/refs/public.wav`, `${base}/public/audio/${a.id}/refs/public.wav`],
    ['audio', `${a.id}/refs/signed.wav`, `${base}/sign/audio/${a.id}/refs/signed.wav?token=expired.jwt`],
    ['sounds', `${a.id}/refs/authenticated.wav`, `${base}/authenticated/sounds/${a.id}/refs/authenticated.wav`],
    ['sounds', `${a.id}/refs/bare.wav`, `sounds/${a.id}/refs/bare.wav`],
    [
      'audio',
      `${a.id}/refs/with space.wav`,
      a.client.storage.from('audio').getPublicUrl(`${a.id}/refs/with space.wav`).data.publicUrl,
    ],
    ['audio', `${a.id}/refs/take.wav`, `${base}/public/audio/${a.id}/refs/take.wav`],
    ['audio', `${a.id}/refs/frozen.wav`, `${base}/public/audio/${a.id}/refs/frozen.wav`],
    ['audio', `${a.id}/refs/cover.png`, `${base}/public/audio/${a.id}/refs/cover.png`],
  ];
  const unshared: [string, string] = ['audio', `${a.id}/refs/other-project.wav`];
  for (const [bucket, name] of [...named, unshared]) {
    const { error } = await a.client.storage.from(bucket).upload(name, AUDIO, { contentType: 'audio/wav' });
    assert.equal(error, null, `${name}: ${JSON.stringify(error)}`);
  }
  const address = (name: string) => named.find(([, n]) => n.endsWith(name))![2];
  const clip = (id: string, url: string) => ({ id, audioUrl: url, startTime: 0, duration: 1 });
  const tracks = [
    {
      id: 't1',
      clips: ['/public.wav', '/signed.wav', '/authenticated.wav', '/bare.wav', '/with space.wav'].map((n, i) =>
        clip(`c${i}`, address(n)),
      ),
    },
    {
      id: 't2',
      frozenAudioUrl: address('/frozen.wav'),
      clips: [
        { ...clip('c9', 'https://example.test/elsewhere.wav'), takes: [{ id: 'k', audioUrl: address('/take.wav') }] },
      ],
    },
  ];
  const shared = await a.client
    .from('projects')
    .insert({ user_id: a.id, name: 'Shared', tracks, thumbnail_url: address('/cover.png') })
    .select('id')
    .single();
  await a.client.from('projects').insert({
    user_id: a.id,
    name: 'Private',
    tracks: [{ id: 't', clips: [clip('c', `${base}/public/${unshared.join('/')}`)] }],
  });
  const reader = await backend.user('reader');
  await a.client.rpc('invite_project_collaborator', {
    _project_id: shared.data!.id,
    _email: reader.email,
    _role: 'viewer',
  });

  const readable = async (bucket: string, name: string) =>
    (await reader.client.storage.from(bucket).createSignedUrl(name, 60)).error === null;
  for (const [bucket, name] of named) assert.ok(await readable(bucket, name), `${bucket}/${name}`);
  assert.equal(await readable(...unshared), false, "another project's object is refused");
  const downloaded = await reader.client.storage.from('audio').download(`${a.id}/refs/public.wav`);
  assert.deepEqual(new Uint8Array(await downloaded.data!.arrayBuffer()), AUDIO);

  // Saving the project without a clip takes that clip's object out of reach.
  const saved = await a.client
    .from('projects')
    .update({ tracks: [tracks[1]] })
    .eq('id', shared.data!.id)
    .select('id');
  assert.equal(saved.error, null, JSON.stringify(saved.error));
  assert.equal(await readable('audio', `${a.id}/refs/public.wav`), false, 'a clip no longer in the project');
  assert.ok(await readable('audio', `${a.id}/refs/take.wav`), 'a take still in the project');
});

test('sounds and generations open the objects they name to those who may read them', async () => {
  const url = (bucket: string, name: string) => a.client.storage.from(bucket).getPublicUrl(name).data.publicUrl;
  const object = (name: string) => `generated/${a.id}/rows/${name}`;
  for (const name of ['public-sound.wav', 'private-sound.wav', 'done.mp3', 'done.png', 'pending.mp3']) {
    const { error } = await a.client.storage.from('sounds').upload(object(name), AUDIO, { contentType: 'audio/mpeg' });
    assert.equal(error, null, JSON.stringify(error));
  }
  await a.client.from('sounds').insert([
    { created_by: a.id, title: 'Shared', file_url: url('sounds', object('public-sound.wav')), is_public: true },
    { created_by: a.id, title: 'Kept', file_url: url('sounds', object('private-sound.wav')) },
  ]);
  await a.client.from('ai_generations').insert([
    {
      user_id: a.id,
      status: 'completed',
      is_public: true,
      result_url: url('sounds', object('done.mp3')),
      metadata: { thumbnail_url: url('sounds', object('done.png')) },
    },
    { user_id: a.id, status: 'pending', is_public: true, result_url: url('sounds', object('pending.mp3')) },
  ]);
  const cases: [string, boolean][] = [
    ['public-sound.wav', true],
    ['private-sound.wav', false],
    ['done.mp3', true],
    ['done.png', true],
    ['pending.mp3', false],
  ];
  for (const [name, readable] of cases) {
    const signed = await b.client.storage.from('sounds').createSignedUrl(object(name), 60);
    assert.equal(signed.error === null, readable, name);
  }
});

test("another user's private object opens through none of one's own projects, sounds or generations", async () => {
  const name = `${a.id}/secret.wav`;
  await a.client.storage.from('audio').upload(name, AUDIO, { contentType: 'audio/wav' });
  const address = a.client.storage.from('audio').getPublicUrl(name).data.publicUrl;
  const project = await b.client
    .from('projects')
    .insert({ user_id: b.id, name: 'Borrowed', tracks: [{ id: 't', clips: [{ id: 'c', audioUrl: address }] }] })
    .select('id')
    .single();
  assert.equal(project.error, null, JSON.stringify(project.error));
  const viewer = await backend.user('borrowed-viewer');
  await b.client.rpc('invite_project_collaborator', {
    _project_id: project.data!.id,
    _email: viewer.email,
    _role: 'viewer',
  });
  await b.client.from('sounds').insert({ created_by: b.id, title: 'Borrowed', file_url: address, is_public: true });
  await b.client
    .from('ai_generations')
    .insert({ user_id: b.id, status: 'completed', is_public: true, result_url: address });

  for (const user of [b, viewer]) {
    assert.ok((await user.client.storage.from('audio').createSignedUrl(name, 60)).error, user.id);
  }
  assert.equal((await fetch(address)).status, 404, 'no public address through a borrowed public sound');
  assert.equal((await a.client.storage.from('audio').download(name)).error, null, 'still there for its owner');
});

test('a project opens the clips its members contributed, also after a member leaves', async () => {
  const project = await a.client
    .from('projects')
    .insert({ user_id: a.id, name: 'Band', tracks: [] })
    .select('id')
    .single();
  const player = await backend.user('band-player');
  await a.client.rpc('invite_project_collaborator', {
    _project_id: project.data!.id,
    _email: player.email,
    _role: 'editor',
  });
  const name = `${player.id}/band/riff.wav`;
  await player.client.storage.from('audio').upload(name, AUDIO, { contentType: 'audio/wav' });
  const address = player.client.storage.from('audio').getPublicUrl(name).data.publicUrl;
  const riff = { id: 't', clips: [{ id: 'c', audioUrl: address }] };
  const saved = await player.client
    .from('projects')
    .update({ tracks: [riff] })
    .eq('id', project.data!.id)
    .select('id');
  assert.equal(saved.error, null, JSON.stringify(saved.error));
  assert.equal(
    (await a.client.storage.from('audio').createSignedUrl(name, 60)).error,
    null,
    'the owner hears the riff',
  );

  await a.client.from('project_collaborators').delete().eq('project_id', project.data!.id).eq('user_id', player.id);
  await a.client
    .from('projects')
    .update({ tracks: [riff, { id: 't2', clips: [] }] })
    .eq('id', project.data!.id);
  assert.equal((await a.client.storage.from('audio').createSignedUrl(name, 60)).error, null, 'kept after they leave');
});

describe('signed addresses', () => {
  test('serve byte ranges', async () => {
    const path = `${a.id}/ranges.wav`;
    await a.client.storage.from('audio').upload(path, AUDIO, { contentType: 'audio/wav' });
    const { data } = await a.client.storage.from('audio').createSignedUrl(path, 60);
    const cases: [string, number, string | null, number[]][] = [
      ['bytes=10-19', 206, 'bytes 10-19/256', [10, 19]],
      ['bytes=250-', 206, 'bytes 250-255/256', [250, 255]],
      ['bytes=-4', 206, 'bytes 252-255/256', [252, 255]],
      ['bytes=200-999', 206, 'bytes 200-255/256', [200, 255]],
      ['bytes=300-400', 416, 'bytes */256', []],
    ];
    for (const [range, status, contentRange, span] of cases) {
      const response = await fetch(data!.signedUrl, { headers: { Range: range } });
      assert.equal(response.status, status, range);
      assert.equal(response.headers.get('content-range'), contentRange, range);
      const body = new Uint8Array(await response.arrayBuffer());
      if (span.length) assert.deepEqual([...body], [...AUDIO.slice(span[0], span[1]! + 1)], range);
    }
    const whole = await fetch(data!.signedUrl);
    assert.equal(whole.status, 200);
    assert.equal(whole.headers.get('accept-ranges'), 'bytes');
    assert.match(whole.headers.get('content-disposition') ?? '', /^inline/);
  });

  test('expire, and are bound to their object', async () => {
    const path = `${a.id}/short.wav`;
    await a.client.storage.from('audio').upload(path, AUDIO, { contentType: 'audio/wav' });
    const { data } = await a.client.storage.from('audio').createSignedUrl(path, 1);
    assert.equal((await fetch(data!.signedUrl)).status, 200);
    const other = data!.signedUrl.replace('short.wav', 'private.wav');
    assert.equal((await fetch(other)).status, 400);
    await new Promise((r) => setTimeout(r, 2100));
    const expired = await fetch(data!.signedUrl);
    assert.equal(expired.status, 400);
    assert.equal(((await expired.json()) as { message: string }).message, 'jwt expired');
  });

  test('sign many at once, with an error for each that cannot be signed', async () => {
    await a.client.storage.from('audio').upload(`${a.id}/one.wav`, AUDIO, { contentType: 'audio/wav' });
    const { data, error } = await a.client.storage
      .from('audio')
      .createSignedUrls([`${a.id}/one.wav`, `${a.id}/missing.wav`, `${b.id}/x.wav`], 60);
    assert.equal(error, null);
    assert.deepEqual(
      data!.map((d) => d.error === null),
      [true, false, false],
    );
  });
});

test('only audio and images are shown in place; anything else downloads', async () => {
  await a.client.storage
    .from('audio')
    .upload(`${a.id}/page.html`, '<script>alert(1)</script>', { contentType: 'text/html' });
  await a.client.storage.from('audio').upload(`${a.id}/cover.svg`, '<svg/>', { contentType: 'image/svg+xml' });
  for (const [name, disposition] of [
    ['page.html', 'attachment'],
    ['cover.svg', 'attachment'],
  ] as const) {
    const { data } = await a.client.storage.from('audio').createSignedUrl(`${a.id}/${name}`, 60);
    const response = await fetch(data!.signedUrl);
    assert.match(response.headers.get('content-disposition') ?? '', new RegExp(`^${disposition}`), name);
    assert.equal(response.headers.get('x-content-type-options'), 'nosniff');
  }
});

test('list folders and files, and remove', async () => {
  for (const name of ['list/b.wav', 'list/a.wav', 'list/sub/c.wav']) {
    await a.client.storage.from('audio').upload(`${a.id}/${name}`, AUDIO, { contentType: 'audio/wav' });
  }
  const listed = await a.client.storage.from('audio').list(`${a.id}/list`);
  assert.equal(listed.error, null);
  assert.deepEqual(
    listed.data!.map((e) => [e.name, e.id === null]),
    [
      ['a.wav', false],
      ['b.wav', false],
      ['sub', true],
    ],
  );
  assert.equal(listed.data![0]!.metadata?.size, 256);
  const removed = await a.client.storage.from('audio').remove([`${a.id}/list/a.wav`, `${a.id}/list/sub/c.wav`]);
  assert.equal(removed.data?.length, 2);
  const after = await a.client.storage.from('audio').list(`${a.id}/list`);
  assert.deepEqual(
    after.data!.map((e) => e.name),
    ['b.wav'],
  );
});

test('path traversal and absolute names are refused', async () => {
  const bearer = { Authorization: `Bearer ${await token(a)}`, 'Content-Type': 'audio/wav' };
  const names = [
    `${a.id}/../${b.id}/x.wav`,
    `${a.id}/%2e%2e/%2e%2e/jwt-secret`,
    `${a.id}/..%2F..%2Fjwt-secret`,
    '%2Fetc%2Fpasswd',
    `${a.id}//x.wav`,
    `${a.id}/a%5C..%5Cb.wav`,
    `${a.id}/%00.wav`,
  ];
  for (const name of names) {
    for (const method of ['POST', 'GET']) {
      const response = await raw(backend, `/storage/v1/object/audio/${name}`, {
        method,
        headers: bearer,
        body: method === 'POST' ? AUDIO : undefined,
      });
      assert.ok(response.status >= 400 && response.status < 500, `${method} ${name} answered ${response.status}`);
      const body = (await response.json()) as { message?: string };
      assert.equal(typeof body.message, 'string');
    }
  }
  const signed = await raw(backend, '/storage/v1/object/sign/audio', {
    method: 'POST',
    headers: { ...bearer, 'Content-Type': 'application/json' },
    body: JSON.stringify({ expiresIn: 60, paths: ['../jwt-secret', '/etc/passwd'] }),
  });
  assert.deepEqual(
    ((await signed.json()) as { signedURL: string | null }[]).map((s) => s.signedURL),
    [null, null],
  );
});
