import assert from 'node:assert/strict';
import { spawn, type ChildProcessWithoutNullStreams } from 'node:child_process';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { connect, freshInstallation } from './harness.js';

const main = fileURLToPath(new URL('../src/main.ts', import.meta.url));

/** The backend as a process of its own; resolves with its address and key once it answers. */
function startProcess(
  dataDir: string,
  databaseUrl: string | undefined,
): Promise<{ child: ChildProcessWithoutNullStreams; url: string; anonKey: string }> {
  const env: NodeJS.ProcessEnv = { ...process.env };
  delete env.DATABASE_URL;
  if (databaseUrl) env.DATABASE_URL = databaseUrl;
  const child = spawn(process.execPath, ['--import', 'tsx', main, '--port', '0', '--data-dir', dataDir], { env });
  let output = '';
  return new Promise((resolve, reject) => {
    const read = (chunk: Buffer) => {
      output += chunk.toString();
      const url = /Local backend: (\S+)/.exec(output)?.[1];
      const anonKey = /Public key \(anon\): (\S+)/.exec(output)?.[1];
      if (url && anonKey) resolve({ child, url, anonKey });
    };
    child.stdout.on('data', read);
    child.stderr.on('data', read);
    child.once('close', (code) => reject(new Error(`the backend ended (${code}): ${output}`)));
  });
}

test('a backend killed during a write loop keeps every acknowledged write and starts again', async () => {
  const installation = await freshInstallation();
  const { dataDir, databaseUrl } = installation;
  try {
    const first = await startProcess(dataDir, databaseUrl);
    const client = connect(first.url, first.anonKey);
    const { data } = await client.auth.signUp({ email: 'crash@example.test', password: 'correct horse battery' });
    const session = data.session!;

    // Four writers save numbered projects; a number is acknowledged once its answer arrived.
    const acknowledged: string[] = [];
    let writing = true;
    const writers = Array.from({ length: 4 }, async (_, w) => {
      for (let n = 0; writing; n++) {
        const name = `w${w}-${n}`;
        const saved = await client.from('projects').insert({ user_id: data.user!.id, name }).select('name');
        if (saved.error) return;
        acknowledged.push(name);
      }
    });
    while (acknowledged.length < 40) await new Promise((resolve) => setTimeout(resolve, 10));
    const ended = new Promise((resolve) => first.child.once('close', resolve));
    first.child.kill('SIGKILL');
    await ended;
    writing = false;
    await Promise.all(writers);

    const again = await startProcess(dataDir, databaseUrl);
    try {
      const reader = connect(again.url, again.anonKey);
      await reader.auth.setSession(session);
      const stored = await reader.from('projects').select('name');
      assert.equal(stored.error, null);
      const names = new Set(stored.data!.map((row) => row.name as string));
      assert.deepEqual(
        acknowledged.filter((name) => !names.has(name)),
        [],
        'every acknowledged write is kept',
      );
    } finally {
      const stopped = new Promise((resolve) => again.child.once('close', resolve));
      again.child.kill('SIGTERM');
      await stopped;
    }
  } finally {
    await installation.remove();
  }
});
