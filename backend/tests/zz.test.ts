import { test } from 'node:test';
import { startTestBackend } from '/work/main/backend/tests/harness.js';
test('x', async () => {
  const backend = await startTestBackend({ logRequests: true });
  const a = await backend.user('a');
  const rb = await a.client.from('client_reports').select('*');
  console.log('rb', rb.status);
  const r = await a.client.functions.invoke('send-email', { body: { action: 'welcome', name: 'a' } });
  console.log(r.response?.status, await r.response?.text());
  await backend.stop();
});
