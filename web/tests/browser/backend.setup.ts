import type { TestProject } from 'vitest/node';
import { startLocalBackend } from '../support/localBackend.ts';

declare module 'vitest' {
  export interface ProvidedContext {
    backend: { url: string; anonKey: string };
  }
}

export default async function setup(project: TestProject) {
  const backend = await startLocalBackend();
  project.provide('backend', { url: backend.url, anonKey: backend.anonKey });
  return () => backend.stop();
}
