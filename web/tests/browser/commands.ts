import { readFile } from 'node:fs/promises';
import type { Download } from 'playwright';
import type { BrowserCommand } from 'vitest/node';

/**
 * Browser-test commands that run beside Chromium. Downloads are captured from the moment
 * `captureDownloads` returns, so a test can start a save and then wait for what it produced.
 */
const captured: Download[] = [];
const capturing = new WeakSet<object>();

export const captureDownloads: BrowserCommand<[]> = async ({ page }) => {
  captured.length = 0;
  if (capturing.has(page)) return;
  capturing.add(page);
  page.on('download', (download) => captured.push(download));
};

export const nextDownload: BrowserCommand<[]> = async () => {
  const deadline = Date.now() + 10_000;
  while (captured.length === 0) {
    if (Date.now() > deadline) throw new Error('no download started within 10 seconds');
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  const download = captured.shift() as Download;
  const path = await download.path();
  return { filename: download.suggestedFilename(), text: await readFile(path, 'utf8') };
};
