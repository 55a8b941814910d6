import assert from 'node:assert/strict';
import { test } from 'node:test';
import { connect, freshInstallation, startBackendProcess } from './harness.js';

test('a backend killed during a write loop keeps every acknowledged write and starts again', async () => {
  const installation = await freshInstallation();
  const { dataDir, databaseUrl } = installation;
  try {
    const first = await startBackendProcess(dataDir, databaseUrl);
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
    await first.stop('SIGKILL');
    writing = false;
    await Promise.all(writers);

    const again = await startBackendProcess(dataDir, databaseUrl);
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
      await again.stop();
    }
  } finally {
    await installation.remove();
  }
});
