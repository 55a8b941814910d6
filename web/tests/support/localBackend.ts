import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startBackend } from '../../../backend/src/index.ts';

export interface LocalBackend {
  url: string;
  anonKey: string;
  /** Full access, for fixtures and the mailbox; never given to a page. */
  serviceKey: string;
  stop(): Promise<void>;
}

/** The real local backend on a free port with a fresh data folder, removed when it stops. */
export async function startLocalBackend(options: { confirmEmails?: boolean } = {}): Promise<LocalBackend> {
  const dataDir = await mkdtemp(join(tmpdir(), 'quorvale-web-test-'));
  try {
    const backend = await startBackend({ port: 0, dataDir, ...options });
    return {
      url: backend.url,
      anonKey: backend.anonKey,
      serviceKey: backend.serviceKey,
      async stop() {
        await backend.stop();
        await rm(dataDir, { recursive: true, force: true });
      },
    };
  } catch (error) {
    await rm(dataDir, { recursive: true, force: true });
    throw error;
  }
}
