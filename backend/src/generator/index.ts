import { availableParallelism } from 'node:os';
import { Worker } from 'node:worker_threads';
import type { GeneratedAudio } from './render.js';
import type { GenerationRequest } from './request.js';

export type { GeneratedAudio } from './render.js';

/** How generations made by this backend name their maker (`provider` in rows and replies). */
export const LOCAL_PROVIDER = 'quorvale-local-generator';

// Run from sources (through tsx), the worker is TypeScript too: it registers the same loader first.
// Resolved when the first worker starts, not on import: test runners that load the backend to serve
// pages (and never generate) do not all offer `import.meta.resolve`.
const workerUrl = new URL(import.meta.url.endsWith('.ts') ? './worker.ts' : './worker.js', import.meta.url).href;
function workerSource(): string {
  return import.meta.url.endsWith('.ts')
    ? `import(${JSON.stringify(import.meta.resolve('tsx/esm/api'))})
      .then(({ register }) => { register(); return import(${JSON.stringify(workerUrl)}); })`
    : `import(${JSON.stringify(workerUrl)})`;
}

/** Generations rendering at once; the rest wait their turn, so requests keep being answered. */
const concurrent = Math.max(1, availableParallelism() - 1);
let running = 0;
const waiting: (() => void)[] = [];

async function turn<T>(work: () => Promise<T>): Promise<T> {
  if (running >= concurrent) await new Promise<void>((resolve) => waiting.push(resolve));
  running++;
  try {
    return await work();
  } finally {
    running--;
    waiting.shift()?.();
  }
}

function onWorker(request: GenerationRequest): Promise<GeneratedAudio> {
  return new Promise((resolve, reject) => {
    const worker = new Worker(workerSource(), { eval: true, workerData: request });
    worker.once('message', (message: { made?: GeneratedAudio; error?: string }) =>
      message.made ? resolve(message.made) : reject(new Error(message.error ?? 'the generator gave no audio')),
    );
    worker.once('error', reject);
    worker.once('exit', (code) => reject(new Error(`the generator stopped (exit code ${code})`)));
  });
}

/**
 * Composes and renders the request's audio on a worker thread, so that a long song does not hold
 * up the backend's other requests. The same request and seed give the same bytes.
 */
export function generateAudio(request: GenerationRequest): Promise<GeneratedAudio> {
  return turn(() => onWorker(request));
}
