import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { raw, startTestBackend, type TestBackend } from './harness.js';

const MB = 1024 * 1024;
let backend: TestBackend;
let user: Awaited<ReturnType<TestBackend['user']>>;
let headers: Record<string, string>;

before(async () => {
  backend = await startTestBackend({ requestMemoryBytes: 4 * MB });
  user = await backend.user('memory');
  const token = (await user.client.auth.getSession()).data.session!.access_token;
  headers = { authorization: `Bearer ${token}` };
});
after(() => backend.stop());

/** A body that sends `first` bytes at once and the rest when told; the request is in flight until then. */
function held(first: number, total: number): { body: ReadableStream<Uint8Array>; finish(): void } {
  let finish!: () => void;
  const body = new ReadableStream<Uint8Array>({
    start(controller) {
      controller.enqueue(new Uint8Array(first));
      finish = () => {
        controller.enqueue(new Uint8Array(total - first));
        controller.close();
      };
    },
  });
  return { body, finish: () => finish() };
}

test('storage JSON requests take small bodies; the declared length is refused before it is read', async () => {
  for (const path of ['/storage/v1/object/list/audio', '/storage/v1/object/sign/audio']) {
    const { body } = held(1024, 200 * MB); // never finished: an answer proves nothing more was read
    const answer = await raw(backend, path, {
      method: 'POST',
      headers: { ...headers, 'content-type': 'application/json', 'content-length': String(200 * MB) },
      body,
      duplex: 'half',
    } as RequestInit);
    assert.equal(answer.status, 413, path);
  }
});

test('a server function refuses an unknown caller before reading the body', async () => {
  const { body } = held(1024, 3 * MB);
  const answer = await raw(backend, '/functions/v1/audio-url', {
    key: '',
    method: 'POST',
    headers: { 'content-type': 'application/json', 'content-length': String(3 * MB) },
    body,
    duplex: 'half',
  } as RequestInit);
  assert.equal(answer.status, 401);
});

test('bodies held at once stay within the budget: one more is refused with 503 until room is made', async () => {
  const upload = (name: string, body: BodyInit, length: number) =>
    raw(backend, `/storage/v1/object/audio/${user.id}/${name}`, {
      method: 'POST',
      headers: { ...headers, 'content-type': 'audio/wav', 'content-length': String(length) },
      body,
      duplex: 'half',
    } as RequestInit);
  const first = held(1024, 3 * MB);
  const inFlight = upload('first.wav', first.body, 3 * MB);
  await new Promise((resolve) => setTimeout(resolve, 300));
  const refused = await upload('second.wav', new Uint8Array(2 * MB), 2 * MB);
  assert.equal(refused.status, 503);
  assert.equal(refused.headers.get('retry-after'), '1');
  first.finish();
  assert.equal((await inFlight).status, 200);
  assert.equal((await upload('second.wav', new Uint8Array(2 * MB), 2 * MB)).status, 200, 'room again once answered');
});
