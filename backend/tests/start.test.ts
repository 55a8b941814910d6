import assert from 'node:assert/strict';
import { spawn, type ChildProcess, type ChildProcessWithoutNullStreams } from 'node:child_process';
import { cp, mkdtemp, readdir, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { connect, templateFolder } from './harness.js';

const backendFolder = fileURLToPath(new URL('..', import.meta.url));

/** The start command: node with the TypeScript loader, so that the server itself gets the signals. */
function startCommand(args: string[], env: Record<string, string> = {}): ChildProcessWithoutNullStreams {
  return spawn(process.execPath, ['--import', 'tsx', 'src/main.ts', '--port', '0', ...args], {
    cwd: backendFolder,
    env: { ...process.env, ...env },
  });
}

/** Runs the start command until it exits; its output and exit code. */
function start(env: Record<string, string>): Promise<{ code: number | null; stderr: string }> {
  return new Promise((resolve) => {
    const child = startCommand([], env);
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
      const { code, stderr } = await start({ DATABASE_URL: url, QUORVALE_DATA_DIR: dataDir });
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

/** The start command on a folder, running; resolves once it answers. */
function running(
  dataDir: string,
): Promise<{ child: ChildProcess; url: string; anonKey: string; output: () => string }> {
  const child = startCommand(['--data-dir', dataDir]);
  let output = '';
  return new Promise((resolve, reject) => {
    const read = (chunk: Buffer) => {
      output += chunk.toString();
      const url = /Local backend: (\S+)/.exec(output)?.[1];
      const anonKey = /Public key \(anon\): (\S+)/.exec(output)?.[1];
      if (url && anonKey) resolve({ child, url, anonKey, output: () => output });
    };
    child.stdout.on('data', read);
    child.stderr.on('data', read);
    child.once('close', (code) => reject(new Error(`the backend ended (${code}): ${output}`)));
  });
}

test('a stop under load lets the requests in flight finish, closes the database and frees the folder', async () => {
  const dataDir = await mkdtemp(join(tmpdir(), 'quorvale-stop-'));
  try {
    await cp(await templateFolder(), dataDir, { recursive: true });
    const backend = await running(dataDir);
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
    const exited = new Promise<number | null>((resolve) => backend.child.once('close', resolve));
    backend.child.kill('SIGTERM');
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

    const again = await running(dataDir);
    const stored = await fetch(`${again.url}/storage/v1/object/audio/${data.user!.id}/slow.wav`, { headers });
    assert.equal((await stored.arrayBuffer()).byteLength, 2000, 'the upload finished during the stop was kept');
    const stopped = new Promise((resolve) => again.child.once('close', resolve));
    again.child.kill('SIGTERM');
    await stopped;
  } finally {
    await rm(dataDir, { recursive: true, force: true });
  }
});
