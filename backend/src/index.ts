/**
 * Starting the local backend from other programs (tests, tools):
 *
 *   const backend = await startBackend({ port: 0, dataDir });
 *   createClient(backend.url, backend.anonKey, …);
 *   await backend.stop();
 */
import { startServer, type RunningBackend } from './server.js';
import type { BackendOptions } from './config.js';

export type { RunningBackend };

/** Starts the local backend; `port: 0` picks a free port. */
export async function startBackend(options: Partial<BackendOptions> = {}): Promise<RunningBackend> {
  const { url, port, anonKey, serviceKey, dataDir, stop } = await startServer(options);
  return { url, port, anonKey, serviceKey, dataDir, stop };
}

export { resolveOptions, defaultDataDir, DEFAULT_PORT, type BackendOptions } from './config.js';
export type { MailMessage } from './auth/mailbox.js';
