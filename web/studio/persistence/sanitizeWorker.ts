/**
 * Sanitises a save's payload on one background worker ("qv-sanitize-project") so that saving a
 * large project does not stall the page. Requests carry increasing ids and wait at most 30 s.
 * When the worker cannot be created, fails or times out, the copy is made on the calling thread
 * instead (the save still succeeds), the worker is discarded, and any other request still waiting
 * on it fails.
 */
import { sanitizeValue } from '../storedForm/sanitize';
import type { SanitizeReply } from './sanitizeWorkerMain';

export const SANITIZE_WORKER_NAME = 'qv-sanitize-project';
export const SANITIZE_TIMEOUT_MS = 30_000;
export const WORKER_RECYCLED = 'sanitizeProject: worker was recycled while this save was in flight';
export const WORKER_ERRORED = 'sanitizeProject: worker errored';

/** The part of a Worker this module uses. */
export interface SanitizeWorkerPort {
  postMessage(message: unknown): void;
  terminate(): void;
  onmessage: ((event: MessageEvent<SanitizeReply>) => void) | null;
  onerror: ((event: ErrorEvent) => void) | null;
}

function createBrowserWorker(): SanitizeWorkerPort | null {
  if (typeof Worker === 'undefined') return null;
  return new Worker(new URL('./sanitizeWorkerMain.ts', import.meta.url), {
    type: 'module',
    name: SANITIZE_WORKER_NAME,
  });
}

interface Waiting {
  value: unknown;
  resolve(value: unknown): void;
  reject(error: Error): void;
  timer: ReturnType<typeof setTimeout>;
}

export interface ProjectSanitizer {
  sanitize(value: unknown): Promise<unknown>;
}

export function createProjectSanitizer(
  createWorker: () => SanitizeWorkerPort | null = createBrowserWorker,
  timeoutMs = SANITIZE_TIMEOUT_MS,
): ProjectSanitizer {
  let worker: SanitizeWorkerPort | null = null;
  let nextId = 1;
  const waiting = new Map<number, Waiting>();

  const settle = (id: number): Waiting | undefined => {
    const request = waiting.get(id);
    if (request) {
      clearTimeout(request.timer);
      waiting.delete(id);
    }
    return request;
  };

  /** `failedId` is answered on this thread; every other waiting request fails with `reason`. */
  const discard = (failedId: number | undefined, reason: string) => {
    worker?.terminate();
    worker = null;
    const failed = failedId === undefined ? undefined : settle(failedId);
    for (const id of [...waiting.keys()]) settle(id)?.reject(new Error(reason));
    failed?.resolve(sanitizeValue(failed.value));
  };

  const start = (): SanitizeWorkerPort | null => {
    if (worker) return worker;
    try {
      worker = createWorker();
    } catch (error) {
      console.warn('sanitizeProject: could not start the worker; sanitising on this thread', error);
      worker = null;
    }
    if (!worker) return null;
    worker.onmessage = ({ data }) => {
      const request = settle(data.id);
      if (!request) return;
      if ('error' in data) {
        console.warn('sanitizeProject: the worker failed; sanitising on this thread:', data.error);
        request.resolve(sanitizeValue(request.value));
      } else {
        request.resolve(JSON.parse(data.json));
      }
    };
    // The worker answers in order, so an uncaught failure belongs to the oldest waiting request.
    worker.onerror = (event) => {
      event.preventDefault();
      discard(waiting.keys().next().value, WORKER_ERRORED);
    };
    return worker;
  };

  return {
    sanitize(value) {
      const port = start();
      if (!port) return Promise.resolve(sanitizeValue(value));
      const id = nextId++;
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => discard(id, WORKER_RECYCLED), timeoutMs);
        waiting.set(id, { value, resolve, reject, timer });
        try {
          port.postMessage({ id, value });
        } catch {
          // Values the browser cannot copy to a worker (audio nodes, functions): copy them here.
          settle(id)?.resolve(sanitizeValue(value));
        }
      });
    },
  };
}

/** The page's one sanitiser. */
export const projectSanitizer = createProjectSanitizer();
