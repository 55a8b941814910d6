import { parentPort, workerData } from 'node:worker_threads';
import { renderAudio } from './render.js';
import type { GenerationRequest } from './request.js';

// One generation per worker: render, hand the file over without copying, and end.
try {
  const made = renderAudio(workerData as GenerationRequest);
  parentPort?.postMessage({ made }, [made.wav.buffer as ArrayBuffer]);
} catch (error) {
  parentPort?.postMessage({ error: error instanceof Error ? error.message : String(error) });
}
