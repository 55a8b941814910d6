import { afterEach, describe, expect, it, vi } from 'vitest';
import { WORKER_ERRORED, WORKER_RECYCLED, createProjectSanitizer, type SanitizeWorkerPort } from './sanitizeWorker';
import type { SanitizeReply } from './sanitizeWorkerMain';

/** A worker that holds every request until the test answers it. */
class HeldWorker implements SanitizeWorkerPort {
  onmessage: ((event: MessageEvent<SanitizeReply>) => void) | null = null;
  onerror: ((event: ErrorEvent) => void) | null = null;
  requests: { id: number; value: unknown }[] = [];
  terminated = false;
  postMessage(message: unknown) {
    this.requests.push(message as { id: number; value: unknown });
  }
  terminate() {
    this.terminated = true;
  }
  answer(reply: SanitizeReply) {
    this.onmessage?.({ data: reply } as MessageEvent<SanitizeReply>);
  }
  fail() {
    this.onerror?.({ preventDefault() {} } as ErrorEvent);
  }
}

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('the sanitising worker client', () => {
  it('without a worker, copies on the calling thread', async () => {
    const sanitizer = createProjectSanitizer(() => null);
    expect(await sanitizer.sanitize({ n: Number.NaN })).toEqual({ n: 0 });
  });

  it('matches replies to requests by their increasing ids', async () => {
    const worker = new HeldWorker();
    const sanitizer = createProjectSanitizer(() => worker);
    const first = sanitizer.sanitize({ a: 1 });
    const second = sanitizer.sanitize({ b: 2 });
    expect(worker.requests.map((r) => r.id)).toEqual([1, 2]);
    worker.answer({ id: 2, json: '{"b":"two"}', ms: 1 });
    worker.answer({ id: 1, json: '{"a":"one"}', ms: 1 });
    expect(await first).toEqual({ a: 'one' });
    expect(await second).toEqual({ b: 'two' });
  });

  it('after 30 s the late request is copied here and the others waiting fail with the recycled text', async () => {
    vi.useFakeTimers();
    const workers: HeldWorker[] = [];
    const sanitizer = createProjectSanitizer(() => {
      workers.push(new HeldWorker());
      return workers[workers.length - 1] as HeldWorker;
    });
    const late = sanitizer.sanitize({ n: Number.POSITIVE_INFINITY });
    await vi.advanceTimersByTimeAsync(10_000);
    const other = sanitizer.sanitize({ x: 1 });
    const otherFailed = expect(other).rejects.toThrow(WORKER_RECYCLED);
    await vi.advanceTimersByTimeAsync(20_000);
    expect(await late).toEqual({ n: 0 });
    await otherFailed;
    expect(workers[0]?.terminated).toBe(true);
    // The next request starts a fresh worker.
    void sanitizer.sanitize({});
    expect(workers).toHaveLength(2);
  });

  it('a worker error answers the oldest request here and fails the rest with the errored text', async () => {
    const worker = new HeldWorker();
    const sanitizer = createProjectSanitizer(() => worker);
    const oldest = sanitizer.sanitize({ d: new Date(Number.NaN) });
    const next = sanitizer.sanitize({});
    worker.fail();
    expect(await oldest).toEqual({ d: null });
    await expect(next).rejects.toThrow(WORKER_ERRORED);
    expect(worker.terminated).toBe(true);
  });

  it('an error reply or a value the browser cannot post is copied here', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const worker = new HeldWorker();
    const sanitizer = createProjectSanitizer(() => worker);
    const failing = sanitizer.sanitize({ big: 5n });
    worker.answer({ id: 1, error: 'boom' });
    expect(await failing).toEqual({ big: 5 });

    worker.postMessage = () => {
      throw new DOMException('could not be cloned', 'DataCloneError');
    };
    expect(await sanitizer.sanitize({ fn: () => 1, keep: true })).toEqual({ keep: true });
    expect(worker.terminated).toBe(false);
  });
});
