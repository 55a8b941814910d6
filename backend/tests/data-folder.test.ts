import assert from 'node:assert/strict';
import { spawn, type ChildProcess } from 'node:child_process';
import { cp, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { startBackend } from '../src/index.js';
import { templateFolder } from './harness.js';

const main = fileURLToPath(new URL('../src/main.ts', import.meta.url));
let dataDir: string;

before(async () => {
  dataDir = await mkdtemp(join(tmpdir(), 'quorvale-data-folder-'));
  await cp(await templateFolder(), dataDir, { recursive: true });
});
after(() => rm(dataDir, { recursive: true, force: true }));

/** The backend as its own process on the folder; resolves once it answers. */
function startProcess(): Promise<{ child: ChildProcess; url: string }> {
  const child = spawn(process.execPath, ['--import', 'tsx', main, '--port', '0', '--data-dir', dataDir], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let output = '';
  return new Promise((resolve, reject) => {
    const read = (chunk: Buffer) => {
      output += chunk.toString();
      const url = /Local backend: (\S+)/.exec(output)?.[1];
      if (url) resolve({ child, url });
    };
    child.stdout.on('data', read);
    child.stderr.on('data', read);
    child.once('close', (code) => reject(new Error(`the backend ended (${code}): ${output}`)));
  });
}

test('a backend killed without warning leaves the folder free for the next start at once', async () => {
  {
    const { child, url } = await startProcess();
    assert.equal((await fetch(`${url}/health`)).status, 200);
    const ended = new Promise((resolve) => child.once('close', resolve));
    child.kill('SIGKILL');
    await ended;
  }
  const last = await startProcess();
  const ended = new Promise((resolve) => last.child.once('close', resolve));
  last.child.kill('SIGTERM');
  await ended;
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
