// Runs a benchmark page of this folder in Debian's Chromium, served by Vite, and hands back what its
// entry function returned.
import { createServer as createNetServer } from 'node:net';
import { dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright';
import { createServer } from 'vite';
import { chromiumLaunchArgs, chromiumPath } from '../tests/chromium.ts';

function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createNetServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      server.close(() => resolve(typeof address === 'object' && address ? address.port : 0));
    });
  });
}

/** Opens bench/<page>, waits for `window[entry]` and awaits it with `argument`. */
export async function runInChromium<T>(page: string, entry: string, argument: unknown): Promise<T> {
  const root = dirname(dirname(fileURLToPath(import.meta.url)));
  const port = await freePort();
  const vite = await createServer({
    root,
    configFile: false,
    logLevel: 'warn',
    server: { host: '127.0.0.1', port, strictPort: true, hmr: false },
  });
  await vite.listen();
  const browser = await chromium.launch({ executablePath: chromiumPath, args: chromiumLaunchArgs, headless: true });
  try {
    const tab = await browser.newPage();
    await tab.goto(`http://127.0.0.1:${port}/bench/${page}`);
    await tab.waitForFunction((name) => name in window, entry);
    return (await tab.evaluate(
      ([name, value]) => {
        const run = (window as unknown as Record<string, (v: unknown) => Promise<unknown>>)[name];
        if (!run) throw new Error(`the page offers no ${name}`);
        return run(value);
      },
      [entry, argument] as const,
    )) as T;
  } finally {
    await browser.close();
    await vite.close();
  }
}
