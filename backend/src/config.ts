import { homedir } from 'node:os';
import { join } from 'node:path';

/** Everything a backend instance can be told; `resolveOptions` fills the defaults in one place. */
export interface BackendOptions {
  /** Port on 127.0.0.1; 0 picks a free one. */
  port: number;
  host: string;
  /**
   * Folder of the per-installation secret, stored objects and the mailbox, and of the embedded
   * database when no `databaseUrl` is given. Processes sharing one database server share it.
   */
  dataDir: string;
  /** A PostgreSQL server (postgresql://…) to keep the data in instead of the embedded database. */
  databaseUrl?: string;
  /** When true, sign-up sends a confirmation mail and sign-in waits for it. */
  confirmEmails: boolean;
  /** Public address of this service as clients see it (links in mails, signed addresses). */
  publicUrl?: string;
  /** Browser origins allowed to call the service besides the shell's own. */
  allowedOrigins: string[];
  /** Lifetime of access tokens. */
  accessTokenSeconds: number;
  /** Password sign-in attempts allowed per e-mail address within `signInWindowMs`. */
  signInAttempts: number;
  signInWindowMs: number;
  /** Bytes of request bodies held at once across all requests; beyond it requests get 503. */
  requestMemoryBytes: number;
  /** Print requests to standard error. */
  logRequests: boolean;
}

export function defaultDataDir(env: NodeJS.ProcessEnv = process.env): string {
  if (env.QUORVALE_DATA_DIR) return env.QUORVALE_DATA_DIR;
  const dataHome = env.XDG_DATA_HOME || join(homedir(), '.local', 'share');
  return join(dataHome, 'quorvale', 'backend');
}

export const DEFAULT_PORT = 54321;

export function resolveOptions(given: Partial<BackendOptions> = {}): BackendOptions {
  return {
    port: given.port ?? DEFAULT_PORT,
    host: given.host ?? '127.0.0.1',
    dataDir: given.dataDir ?? defaultDataDir(),
    databaseUrl: given.databaseUrl,
    confirmEmails: given.confirmEmails ?? false,
    publicUrl: given.publicUrl,
    allowedOrigins: given.allowedOrigins ?? [
      'app://localhost',
      'http://127.0.0.1:8080',
      'http://localhost:8080',
      'http://127.0.0.1:4173',
      'http://localhost:4173',
    ],
    accessTokenSeconds: given.accessTokenSeconds ?? 3600,
    signInAttempts: given.signInAttempts ?? 10,
    signInWindowMs: given.signInWindowMs ?? 60_000,
    requestMemoryBytes: given.requestMemoryBytes ?? 1024 * 1024 * 1024,
    logRequests: given.logRequests ?? false,
  };
}

/** Largest request bodies accepted, by kind of request. */
export const BODY_LIMITS = {
  auth: 64 * 1024,
  /** JSON requests outside the tables: storage signing, listing and removing, realtime broadcasts. */
  json: 1024 * 1024,
  rest: 32 * 1024 * 1024,
  storage: 512 * 1024 * 1024,
  functions: 8 * 1024 * 1024,
} as const;
