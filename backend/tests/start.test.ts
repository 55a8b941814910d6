import assert from 'node:assert/strict';
import { cp, mkdtemp, readdir, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { backendCommand, connect, startBackendProcess, templateFolder } from './harness.js';

/** Runs the start command until it exits; its output and exit code. */
function start(databaseUrl: string, dataDir: string): Promise<{ code: number | null; stderr: string }> {
  return new Promise((resolve) => {
    const child = backendCommand(['--data-dir', dataDir], databaseUrl);
    let stderr = '';
    child.stderr.on('data', (d) => (stderr += d));
    child.on('close', (code) => resolve({ code, stderr }));
  });
}

test('a wrong or unreachable database address stops the start with one line naming what failed', async () => {
  const dataDir = await mkdtemp(join(tmpdir(), 'quorvale-bad-database-'));
  try {
    const cases: [string, RegExp][] = [
      ['not an address', /DATABASE_URL is not an address/],
      ['mysql://user@127.0.0.1/db', /DATABASE_URL names a mysql address/],
      [
        'postgresql://nobody:secret-word@127.0.0.1:1/studio',
        /cannot use the database at postgresql:\/\/nobody@127\.0\.0\.1:1\/studio: .*ECONNREFUSED/,
      ],
    ];
    for (const [url, expected] of cases) {
      const { code, stderr } = await start(url, dataDir);
      assert.equal(code, 1, url);
      assert.match(stderr, expected);
      assert.equal(stderr.trim().split('\n').length, 1, `one line, no stack trace: ${stderr}`);
      assert.doesNotMatch(stderr, /secret-word/, 'the password is never printed');
    }
    assert.deepEqual(await readdir(dataDir), [], 'no embedded database was made instead');
  } finally {
    await rm(dataDir, { recursive: true, force: true });
  }
});

test('a stop under load lets the requests in flight finish, closes the database and frees the folder', async () => {
  const dataDir = await mkdtemp(join(tmpdir(), 'quorvale-stop-'));
  try {
    await cp(await templateFolder(), dataDir, { recursive: true });
    const backend = await startBackendProcess(dataDir);
    const client = connect(backend.url, backend.anonKey);
    const { data } = await client.auth.signUp({ email: 'stop@example.test', password: 'correct horse battery' });
    const token = data.session!.access_token;
    const headers = { apikey: backend.anonKey, authorization: `Bearer ${token}` };

    // An upload whose body is still arriving when the stop begins.
    let sendRest!: () => void;
    const body = new ReadableStream<Uint8Array>({
      start(controller) {
        controller.enqueue(new Uint8Array(1000).fill(1));
        sendRest = () => {
          controller.enqueue(new Uint8Array(1000).fill(2));
          controller.close();
        };
      },
    });
    const upload = fetch(`${backend.url}/storage/v1/object/audio/${data.user!.id}/slow.wav`, {
      method: 'POST',
      headers: { ...headers, 'content-type': 'audio/wav', 'content-length': '2000' },
      body,
      duplex: 'half',
    } as RequestInit).catch((error: unknown) => {
      throw new Error(`the upload failed: ${String((error as Error).cause)}\n${backend.output()}`);
    });
    await new Promise((resolve) => setTimeout(resolve, 300));
    // Then twenty clients reading projects in a loop until the server stops answering.
    const statuses: number[] = [];
    const load = Array.from({ length: 20 }, async () => {
      for (;;) {
        try {
          statuses.push((await fetch(`${backend.url}/rest/v1/projects?select=id`, { headers })).status);
        } catch {
          return; // refused: the server no longer takes requests
        }
      }
    });
    // Many answers later the server has long taken the upload's connection.
    while (statuses.length < 60) await new Promise((resolve) => setTimeout(resolve, 20));
    const exited = backend.stop();
    await new Promise((resolve) => setTimeout(resolve, 300));
    sendRest();
    const uploaded = await upload;
    assert.equal(uploaded.status, 200, await uploaded.text());
    assert.equal(await exited, 0, backend.output());
    await Promise.all(load);
    assert.ok(statuses.length > 0);
    assert.deepEqual(
      statuses.filter((s) => s !== 200),
      [],
      'every request answered was answered in full',
    );

    const again = await startBackendProcess(dataDir);
    const stored = await fetch(`${again.url}/storage/v1/object/audio/${data.user!.id}/slow.wav`, { headers });
    assert.equal((await stored.arrayBuffer()).byteLength, 2000, 'the upload finished during the stop was kept');
    await again.stop();
  } finally {
    await rm(dataDir, { recursive: true, force: true });
  }
});
