import { expect, test } from '@playwright/test';
import { appUrl } from './app';

// Screenshots taken here are artefacts for people to look at, written to web/test-results/ (git-ignored);
// none is compared against a stored image.

const scanReply = JSON.stringify({
  bundles: [
    {
      path: '/home/ana/.clap/suite.clap',
      ok: true,
      plugins: [
        { format: 'clap', path: '/home/ana/.clap/suite.clap', pluginId: 'eq', name: 'Example EQ', vendor: 'Example' },
        { format: 'clap', path: '/home/ana/.clap/suite.clap', pluginId: 'comp', name: 'Example Comp' },
        { format: 'clap', path: '/home/ana/.clap/suite.clap', pluginId: 'gate', name: 'Example Gate' },
      ],
    },
    {
      path: '/usr/lib/clap/crashy.clap',
      ok: false,
      crashed: true,
      error: 'the plugin crashed while loading (signal 11)',
    },
  ],
});

test('the web edition explains that native plug-ins need the desktop app', async ({ page }) => {
  await page.goto(appUrl('/settings/plugins'));
  await expect(page.getByRole('heading', { name: 'Installed plugins' })).toBeVisible();
  await expect(page.getByText('Plugins installed on your computer need the Quorvale desktop app')).toBeVisible();
  await expect(page.getByRole('button', { name: 'Scan' })).toHaveCount(0);
});

test('with the shell bridge in the page, a scan fills the catalogue, which survives a reload', async ({ page }) => {
  await page.addInitScript((reply) => {
    (window as unknown as { __QUORVALE_SHELL__: unknown }).__QUORVALE_SHELL__ = {
      invoke: async (command: string) => {
        if (command === 'plugin_scan') return reply;
        throw new Error(`unknown command ${command}`);
      },
    };
  }, scanReply);
  await page.goto(appUrl('/settings/plugins'));
  await page.getByRole('button', { name: 'Scan' }).click();
  await expect(page.getByText('Found 3 plugins')).toBeVisible();
  await expect(page.getByText('1 file could not be loaded — see below.')).toBeVisible();
  await expect(page.getByRole('button', { name: 'Try again' })).toBeVisible();
  await page.screenshot({ path: 'test-results/plugin-manager.png' });

  await page.reload();
  await expect(page.getByText('Example Gate')).toBeVisible();
  await expect(page.getByText('the plugin crashed while loading (signal 11)')).toBeVisible();
});
