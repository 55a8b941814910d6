import assert from 'node:assert/strict';
import { cp, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { startBackend } from '../src/index.js';
import { templateFolder } from './harness.js';

test('one data folder serves one backend at a time; a lock left by a dead process is taken over', async () => {
  const dataDir = await mkdtemp(join(tmpdir(), 'quorvale-data-folder-'));
  try {
    await cp(await templateFolder(), dataDir, { recursive: true });
    // A process id that cannot be alive: above the kernel's maximum.
    await writeFile(join(dataDir, 'in-use.pid'), '99999999\n');
    const first = await startBackend({ port: 0, dataDir });
    try {
      await assert.rejects(startBackend({ port: 0, dataDir }), /is in use by process/);
      assert.equal((await fetch(`${first.url}/health`)).status, 200, 'the first one keeps running');
    } finally {
      await first.stop();
    }
    const again = await startBackend({ port: 0, dataDir });
    await again.stop();
  } finally {
    await rm(dataDir, { recursive: true, force: true });
  }
});
