/**
 * `npm run bench -w web`: 60 s of stereo noise through every effect type in an OfflineAudioContext
 * in Debian's Chromium, printed as × realtime per type beside a plain gain node rendered in the
 * same run. Goal: every type at least 50 × realtime.
 */
import { createServer as createNetServer } from 'node:net';
import { dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright';
import { createServer } from 'vite';
import { chromiumLaunchArgs, chromiumPath } from '../tests/chromium.ts';
import type { BenchResult } from './effectsBench.ts';

const SECONDS = 60;
const GOAL = 50;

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
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${port}/bench/effects.html`);
  await page.waitForFunction(() => 'runEffectsBench' in window);
  const results = await page.evaluate(
    (seconds) =>
      (window as unknown as { runEffectsBench: (s: number) => Promise<BenchResult[]> }).runEffectsBench(seconds),
    SECONDS,
  );
  const gains = results.filter((r) => r.type === 'gain').map((r) => SECONDS / r.seconds);
  const baseline = Math.min(...gains);
  console.log(`effect render: ${SECONDS} s of stereo noise at 48 kHz, OfflineAudioContext in Chromium`);
  console.log(`plain gain node: ${gains.map((g) => `${g.toFixed(0)}×`).join(' / ')} realtime (first / last)`);
  console.log(`${'type'.padEnd(22)}${'× realtime'.padStart(12)}${'vs gain'.padStart(10)}`);
  let below = 0;
  for (const { type, seconds } of results.filter((r) => r.type !== 'gain')) {
    const realtime = SECONDS / seconds;
    if (realtime < GOAL) below += 1;
    const mark = realtime < GOAL ? `  below ${GOAL}×` : '';
    console.log(
      `${type.padEnd(22)}${realtime.toFixed(1).padStart(12)}${(realtime / baseline).toFixed(3).padStart(10)}${mark}`,
    );
  }
  console.log(below === 0 ? `every type at least ${GOAL}× realtime` : `${below} type(s) below ${GOAL}× realtime`);
} finally {
  await browser.close();
  await vite.close();
}
