import { afterEach, beforeAll, describe, expect, inject, it, vi } from 'vitest';
import { backendClient, configureBackend } from '../../services/backend';
import { uploadInlineAudio } from '../../studio/media/inlineAudio';
import { createMediaUrlSigner, toPublicForm } from '../../studio/media/mediaUrls';
import { SANITIZE_WORKER_NAME, createProjectSanitizer } from '../../studio/persistence/sanitizeWorker';
import { deleteSounds } from '../../services/backend/sounds';

/** Saving's pieces that need a real browser: the sanitising worker, and storage on the local backend. */

const RealWorker = globalThis.Worker;
let started: string[] = [];

/** Records the name of every worker the page starts. */
class RecordingWorker extends RealWorker {
  constructor(url: string | URL, options?: WorkerOptions) {
    super(url, options);
    started.push(options?.name ?? '');
  }
}

afterEach(() => {
  globalThis.Worker = RealWorker;
  started = [];
  vi.restoreAllMocks();
});

function awkwardPayload() {
  const payload: Record<string, unknown> = JSON.parse('{"__proto__": {"polluted": true}}') as Record<string, unknown>;
  Object.assign(payload, {
    nan: Number.NaN,
    big: 2n ** 40n,
    at: new Date('2026-05-01T12:00:00.000Z'),
    never: new Date(Number.NaN),
    tracks: [{ id: 't', volume: Number.POSITIVE_INFINITY, clips: [] }],
  });
  payload.self = payload;
  return payload;
}

const expected = {
  nan: 0,
  big: 2 ** 40,
  at: '2026-05-01T12:00:00.000Z',
  never: null,
  tracks: [{ id: 't', volume: 0, clips: [] }],
};

describe('the sanitising worker in Chromium', () => {
  it('copies the payload on a worker named "qv-sanitize-project"', async () => {
    globalThis.Worker = RecordingWorker;
    const sanitizer = createProjectSanitizer();
    const copy = (await sanitizer.sanitize(awkwardPayload())) as Record<string, unknown>;
    expect(started).toEqual([SANITIZE_WORKER_NAME]);
    expect(copy).toMatchObject(expected);
    expect(copy).not.toHaveProperty('self');
    expect(Object.getPrototypeOf(copy)).toBe(Object.prototype);
    expect(Object.prototype.hasOwnProperty.call(copy, '__proto__')).toBe(true);
    // One worker serves every later request.
    await sanitizer.sanitize({ again: 1 });
    expect(started).toHaveLength(1);
  });

  it('copies on the page when the payload holds audio objects the browser cannot hand to a worker', async () => {
    globalThis.Worker = RecordingWorker;
    const context = new OfflineAudioContext(1, 128, 44100);
    const sanitizer = createProjectSanitizer();
    const copy = await sanitizer.sanitize({ ...expected, node: context.createGain(), context });
    expect(copy).toEqual(expected);
    expect(started).toHaveLength(1);
  });

  it('copies on the page when the worker does not answer in time', async () => {
    globalThis.Worker = RecordingWorker;
    const sanitizer = createProjectSanitizer(undefined, 0);
    const copy = (await sanitizer.sanitize(awkwardPayload())) as Record<string, unknown>;
    expect(copy).toMatchObject(expected);
    // The late worker was discarded: the next request starts another.
    await sanitizer.sanitize({});
    expect(started).toHaveLength(2);
  });
});

describe('inline audio and signed addresses on the local backend', () => {
  beforeAll(async () => {
    const backend = inject('backend');
    configureBackend({ url: backend.url, publicKey: backend.anonKey });
    const { error } = await backendClient().auth.signUp({
      email: `persist-${crypto.randomUUID()}@example.test`,
      password: 'correct horse battery staple',
    });
    if (error) throw error;
  });

  it('uploads inline audio to the user’s sounds, signs its public address, and deletes it again', async () => {
    const { data } = await backendClient().auth.getUser();
    const userId = data.user?.id as string;
    const bytes = Uint8Array.from({ length: 300 }, (_, i) => i % 251);
    const dataUrl = `data:audio/wav;base64,${btoa(String.fromCharCode(...bytes))}`;

    const url = await uploadInlineAudio(userId, dataUrl);
    expect(url).toMatch(new RegExp(`/storage/v1/object/public/sounds/${userId}/inline-[0-9a-f-]{36}\\.wav$`));

    const signed = (await createMediaUrlSigner().sign([url])).get(url) as string;
    expect(signed).toContain('/storage/v1/object/sign/sounds/');
    expect(toPublicForm(signed)).toBe(url);
    const response = await fetch(signed);
    expect(response.ok).toBe(true);
    expect(new Uint8Array(await response.arrayBuffer())).toEqual(bytes);

    const path = url.split('/object/public/sounds/')[1] as string;
    await deleteSounds([path]);
    expect((await fetch(signed, { cache: 'no-store' })).ok).toBe(false);
  });
});
