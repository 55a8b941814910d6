/**
 * Starting the local backend from other programs (tests, tools):
 *
 *   const backend = await startBackend({ port: 0, dataDir });
 *   createClient(backend.url, backend.anonKey, …);
 *   await backend.stop();
 */
export { startServer as startBackend, type RunningBackend } from './server.js';
export { resolveOptions, defaultDataDir, DEFAULT_PORT, type BackendOptions } from './config.js';
export type { MailMessage } from './auth/mailbox.js';
