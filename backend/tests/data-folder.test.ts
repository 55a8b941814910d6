import assert from 'node:assert/strict';
import { cp, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { startBackend } from '../src/index.js';
import { startBackendProcess, templateFolder } from './harness.js';

let dataDir: string;

before(async () => {
  dataDir = await mkdtemp(join(tmpdir(), 'quorvale-data-folder-'));
  await cp(await templateFolder(), dataDir, { recursive: true });
});
after(() => rm(dataDir, { recursive: true, force: true }));

test('a backend killed without warning leaves the folder free for the next start at once', async () => {
  const killed = await startBackendProcess(dataDir);
  assert.equal((await fetch(`${killed.url}/health`)).status, 200);
  await killed.stop('SIGKILL');
  const next = await startBackendProcess(dataDir);
  assert.equal(await next.stop(), 0);
});

test('the folder serves one live backend at a time, whatever process id its lock file names', async () => {
  // A process that is alive (this one) named in the file does not hold the folder.
  await writeFile(join(dataDir, 'in-use.pid'), `${process.pid}\n`);
  const first = await startBackend({ port: 0, dataDir });
  try {
    await assert.rejects(startBackend({ port: 0, dataDir }), /is in use by process \d+/);
    assert.equal((await fetch(`${first.url}/health`)).status, 200, 'the first one keeps running');
  } finally {
    await first.stop();
  }
  const again = await startBackend({ port: 0, dataDir });
  await again.stop();
});
