import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtemp, readdir, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

const backendFolder = fileURLToPath(new URL('..', import.meta.url));

/** Runs the documented start command until it exits; its output and exit code. */
function start(env: Record<string, string>, args: string[] = []): Promise<{ code: number | null; stderr: string }> {
  return new Promise((resolve) => {
    const child = spawn('npm', ['start', '--silent', '--', '--port', '0', ...args], {
      cwd: backendFolder,
      env: { ...process.env, ...env },
    });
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
