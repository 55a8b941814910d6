import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { build, preview } from 'vite';
import { startLocalBackend } from '../support/localBackend.ts';
import { VISITOR_STATE } from './app.ts';

const webRoot = resolve(import.meta.dirname, '../..');

function freePort(): Promise<number> {
  return new Promise((resolvePort, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address() as { port: number };
      server.close(() => resolvePort(port));
    });
  });
}

/**
 * Starts the local backend with a fresh data folder, builds the interface against it (its address
 * and public key are build settings) and serves the build like the web edition. Tests read the
 * addresses from the environment.
 */
export default async function globalSetup() {
  // Scripted generations (delays, failures) for the Generate page's tests; never on in a normal start.
  process.env.QUORVALE_BACKEND_TEST_CONTROLS = '1';
  const backend = await startLocalBackend();
  const outDir = await mkdtemp(join(tmpdir(), 'quorvale-web-e2e-'));
  try {
    process.env.VITE_QUORVALE_BACKEND_URL = backend.url;
    process.env.VITE_QUORVALE_BACKEND_KEY = backend.anonKey;
    await build({ root: webRoot, logLevel: 'warn', build: { outDir, emptyOutDir: true } });
    const port = await freePort();
    const server = await preview({
      root: webRoot,
      logLevel: 'warn',
      build: { outDir },
      preview: { host: '127.0.0.1', port, strictPort: true },
    });
    process.env.QUORVALE_E2E_APP_URL = `http://127.0.0.1:${port}`;
    await mkdir(dirname(VISITOR_STATE), { recursive: true });
    const consent = { name: 'quorvale-cookie-consent', value: 'declined' };
    await writeFile(
      VISITOR_STATE,
      JSON.stringify({ cookies: [], origins: [{ origin: process.env.QUORVALE_E2E_APP_URL, localStorage: [consent] }] }),
    );
    process.env.QUORVALE_E2E_BACKEND_URL = backend.url;
    process.env.QUORVALE_E2E_ANON_KEY = backend.anonKey;
    process.env.QUORVALE_E2E_SERVICE_KEY = backend.serviceKey;
    return async () => {
      await server.close();
      await backend.stop();
      await rm(outDir, { recursive: true, force: true });
    };
  } catch (error) {
    await backend.stop();
    await rm(outDir, { recursive: true, force: true });
    throw error;
  }
}
