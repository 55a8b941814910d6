import { afterEach, expect, it } from 'vitest';
import { commands, page } from 'vitest/browser';
import { saveDownload, saveDownloadFromUrl } from '../../services/native/downloads';
import { installFakeShell } from '../support/fakeShell';
import { cleanup, render } from './render';

afterEach(async () => {
  cleanup();
  delete window.__QUORVALE_SHELL__;
});

it('in a browser tab, saving downloads the file under the cleaned name and shows no notice', async () => {
  render(<main>studio</main>);
  await commands.captureDownloads();
  const result = await saveDownload(new Blob(['RIFF-bytes'], { type: 'audio/wav' }), 'a/b:c?.wav');
  expect(result).toEqual({ kind: 'browser', filename: 'a_b_c_.wav' });
  expect(await commands.nextDownload()).toEqual({ filename: 'a_b_c_.wav', text: 'RIFF-bytes' });
  expect(document.querySelectorAll('[data-sonner-toast]')).toHaveLength(0);
  expect(document.querySelectorAll('a[download]')).toHaveLength(0); // the hidden link is gone
});

it('in a browser tab, saving from an address lets the browser fetch it under the cleaned name', async () => {
  render(<main>studio</main>);
  await commands.captureDownloads();
  const address = URL.createObjectURL(new Blob(['stem bytes']));
  const result = await saveDownloadFromUrl(address, 'Drums: take 2?.wav');
  expect(result).toEqual({ kind: 'browser', filename: 'Drums_ take 2_.wav' });
  expect(await commands.nextDownload()).toEqual({ filename: 'Drums_ take 2_.wav', text: 'stem bytes' });
  URL.revokeObjectURL(address);
});

it('in a shell that lacks save_download, the update notice appears', async () => {
  installFakeShell({});
  render(<main>studio</main>);
  const result = await saveDownload(new Blob(['x']), 'mix.wav');
  expect(result).toEqual({ kind: 'failed', filename: 'mix.wav', error: 'unknown command save_download' });
  await expect.element(page.getByText("Couldn't save mix.wav")).toBeVisible();
  await expect
    .element(page.getByText("This version of the desktop app can't save files. Update Quorvale, or use the web app."))
    .toBeVisible();
});

it('in the shell, a saved file is announced with its folder and a reveal action', async () => {
  const shell = installFakeShell({
    save_download: () => '/home/ana/Downloads/mix (1).wav',
    reveal_download: () => null,
  });
  render(<main>studio</main>);
  await saveDownload(new Blob(['x']), 'mix.wav');
  await expect.element(page.getByText('Saved mix.wav')).toBeVisible();
  await expect.element(page.getByText('/home/ana/Downloads', { exact: true })).toBeVisible();
  await page.getByRole('button', { name: 'Show in folder' }).click();
  expect(shell.calls.map((call) => call.command)).toEqual(['save_download', 'reveal_download']);
});
