import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { cp, mkdtemp, rm } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { startBackend, type RunningBackend } from '../src/index.js';
import { templateFolder } from './harness.js';

const script = fileURLToPath(new URL('../../scripts/with-backend', import.meta.url));
let dataDir: string;

before(async () => {
  dataDir = await mkdtemp(join(tmpdir(), 'quorvale-with-backend-'));
  await cp(await templateFolder(), dataDir, { recursive: true });
});
after(() => rm(dataDir, { recursive: true, force: true }));

function freePort(): Promise<number> {
  return new Promise((resolve) => {
    const server = createServer().listen(0, '127.0.0.1', () => {
      const { port } = server.address() as { port: number };
      server.close(() => resolve(port));
    });
  });
}

const answers = (port: number) =>
  fetch(`http://127.0.0.1:${port}/health`).then(
    (r) => r.ok,
    () => false,
  );

/** Runs the script with a command that reports whether the backend answered while it ran. */
function run(port: number, exitCode = 0): Promise<{ code: number | null; output: string }> {
  const probe = `fetch('http://127.0.0.1:${port}/health').then(r => { console.log('health', r.status); process.exit(${exitCode}); })`;
  return new Promise((resolve) => {
    const child = spawn(script, ['node', '-e', probe], {
      env: { ...process.env, PORT: String(port), QUORVALE_DATA_DIR: dataDir },
    });
    let output = '';
    child.stdout.on('data', (d) => (output += d));
    child.stderr.on('data', (d) => (output += d));
    child.on('close', (code) => resolve({ code, output }));
  });
}

test('starts a backend for the command, then stops it, passing the exit code on', async () => {
  const port = await freePort();
  const { code, output } = await run(port, 3);
  assert.equal(code, 3, output);
  assert.match(output, /health 200/);
  assert.equal(await answers(port), false, 'the backend it started has stopped');
});

test('uses a backend that already answers and leaves it running', async () => {
  let running: RunningBackend | undefined;
  try {
    running = await startBackend({ port: await freePort(), dataDir });
    const { code, output } = await run(running.port);
    assert.equal(code, 0, output);
    assert.match(output, /health 200/);
    assert.doesNotMatch(output, /starting the local backend/);
    assert.equal(await answers(running.port), true);
  } finally {
    await running?.stop();
  }
});
