import assert from 'node:assert/strict';
import { mkdir, readdir, rm, utimes, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { test } from 'node:test';
import { startBackend } from '../src/index.js';
import { connect, freshInstallation } from './harness.js';

test('uploads a crash left half-written are removed at start; a row whose file never arrived serves 404', async () => {
  const installation = await freshInstallation();
  const { dataDir, databaseUrl } = installation;
  const folder = join(dataDir, 'storage', 'audio', 'someone');
  await mkdir(folder, { recursive: true });
  // Old enough to be a crash's leftover even where other processes share the folder.
  const partial = join(folder, 'take.wav.0b5c.partial');
  await writeFile(partial, 'half a take');
  const twoHoursAgo = new Date(Date.now() - 2 * 3600_000);
  await utimes(partial, twoHoursAgo, twoHoursAgo);
  await writeFile(join(folder, 'kept.wav'), 'a whole take');
  const backend = await startBackend({ port: 0, dataDir, databaseUrl });
  try {
    assert.deepEqual(await readdir(folder), ['kept.wav']);

    const client = connect(backend.url, backend.anonKey);
    const { data } = await client.auth.signUp({ email: 'uploads@example.test', password: 'correct horse battery' });
    const name = `${data.user!.id}/take.wav`;
    const stored = await client.storage.from('audio').upload(name, new Uint8Array([1, 2, 3]), {
      contentType: 'audio/wav',
    });
    assert.equal(stored.error, null);
    assert.deepEqual(
      await readdir(join(dataDir, 'storage', 'audio', data.user!.id)),
      ['take.wav'],
      'no temp file stays',
    );
    // As after a crash between committing the row and moving the file into place.
    await rm(join(dataDir, 'storage', 'audio', name));
    const read = await fetch(`${backend.url}/storage/v1/object/authenticated/audio/${name}`, {
      headers: {
        apikey: backend.anonKey,
        authorization: `Bearer ${(await client.auth.getSession()).data.session!.access_token}`,
      },
    });
    assert.equal(read.status, 404);
  } finally {
    await backend.stop();
    await installation.remove();
  }
});
