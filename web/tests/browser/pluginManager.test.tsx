import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { page, userEvent } from 'vitest/browser';
import { reloadCatalogue } from '../../services/native/catalogueStore';
import { installFakeShell } from '../support/fakeShell';
import { NativePluginManager } from '../../pages/settings/plugins/NativePluginManager';
import { cleanup, render } from './render';

const scanReply = JSON.stringify({
  bundles: [
    {
      path: '/home/ana/.clap/suite.clap',
      format: 'clap',
      ok: true,
      plugins: [
        {
          format: 'clap',
          path: '/home/ana/.clap/suite.clap',
          pluginId: 'org.example.eq',
          name: 'Example EQ',
          vendor: 'Example',
        },
        { format: 'clap', path: '/home/ana/.clap/suite.clap', pluginId: 'org.example.comp', name: 'Example Comp' },
      ],
    },
    {
      path: '/usr/lib/clap/synth.clap',
      ok: true,
      plugins: [{ format: 'clap', path: '/usr/lib/clap/synth.clap', pluginId: 'synth', audioInputs: 0 }],
    },
    {
      path: '/usr/lib/clap/crashy.clap',
      ok: false,
      crashed: true,
      error: 'the plugin crashed while loading (signal 11)',
    },
    { path: '/usr/lib/clap/old.clap', ok: false, error: 'no CLAP entry point' },
  ],
  searched: ['/home/ana/.clap', '/usr/lib/clap'],
});

beforeEach(() => {
  localStorage.clear();
  reloadCatalogue();
});

afterEach(async () => {
  cleanup();
  delete window.__QUORVALE_SHELL__;
});

describe('native plug-in manager in the desktop shell', () => {
  it('scans, lists the plug-ins, reports the summary and offers "Try again" for quarantined bundles', async () => {
    const shell = installFakeShell({ plugin_scan: () => scanReply });
    render(<NativePluginManager />);
    await expect.element(page.getByText('Scan to find CLAP plugins installed on this computer.')).toBeVisible();

    await page.getByRole('button', { name: 'Scan' }).click();
    await expect.element(page.getByText('Found 3 plugins')).toBeVisible();
    await expect.element(page.getByText('2 files could not be loaded — see below.')).toBeVisible();
    await expect.element(page.getByText('Example EQ')).toBeVisible();
    await expect.element(page.getByText('synth', { exact: true })).toBeVisible();
    expect(shell.calls[0]?.payload).toEqual({ roots: [] });

    await expect.element(page.getByRole('heading', { name: 'Could not be loaded' })).toBeVisible();
    await expect.element(page.getByText('the plugin crashed while loading (signal 11)')).toBeVisible();
    await expect.element(page.getByText('no CLAP entry point')).toBeVisible();
    const retry = page.getByRole('button', { name: 'Try again' });
    expect(retry.elements()).toHaveLength(1); // only the crashed bundle is quarantined

    await retry.click();
    await expect.element(page.getByText('the plugin crashed while loading (signal 11)')).not.toBeInTheDocument();
    const stored = JSON.parse(localStorage.getItem('quorvale.plugins.catalog') ?? '{}');
    expect(stored.quarantined).toEqual([]);
    expect(Object.keys(stored.failures)).toEqual(['/usr/lib/clap/old.clap']);
  });

  it('adds folders with Enter or "Add", sends them with the next scan, and removes them by chip', async () => {
    const shell = installFakeShell({ plugin_scan: () => JSON.stringify({ bundles: [] }) });
    render(<NativePluginManager />);
    const input = page.getByRole('textbox', { name: 'Extra folders to search' });
    await input.fill('  /opt/clap  ');
    await userEvent.keyboard('{Enter}');
    await input.fill('/srv/plugins');
    await page.getByRole('button', { name: 'Add' }).click();
    await input.fill('/opt/clap');
    await userEvent.keyboard('{Enter}');

    await page.getByRole('button', { name: 'Scan' }).click();
    await expect.element(page.getByText('Found 0 plugins')).toBeVisible();
    expect(shell.calls[0]?.payload).toEqual({ roots: ['/opt/clap', '/srv/plugins'] });
    await expect
      .element(page.getByText('No CLAP plugins found. If yours are installed somewhere unusual, add the folder below.'))
      .toBeVisible();

    await page.getByRole('button', { name: 'Stop searching /opt/clap' }).click();
    await expect.element(page.getByRole('button', { name: 'Stop searching /opt/clap' })).not.toBeInTheDocument();
    await expect.element(page.getByRole('button', { name: 'Stop searching /srv/plugins' })).toBeVisible();
  });

  it('shows "Scanning…" and blocks a second scan while one runs', async () => {
    let finish: (reply: string) => void = () => undefined;
    const shell = installFakeShell({ plugin_scan: () => new Promise<string>((resolve) => (finish = resolve)) });
    render(<NativePluginManager />);
    await page.getByRole('button', { name: 'Scan' }).click();
    const running = page.getByRole('button', { name: 'Scanning…' });
    await expect.element(running).toBeDisabled();
    finish(JSON.stringify({ bundles: [] }));
    await expect.element(page.getByRole('button', { name: 'Scan' })).toBeEnabled();
    expect(shell.calls).toHaveLength(1);
  });

  it('shows the scan failure with the shell’s own text', async () => {
    installFakeShell({ plugin_scan: () => '[]' });
    render(<NativePluginManager />);
    await page.getByRole('button', { name: 'Scan' }).click();
    await expect.element(page.getByText('Could not scan for plugins')).toBeVisible();
    await expect.element(page.getByText('The plugin scan returned an unexpected result.')).toBeVisible();
  });
});

describe('native plug-in manager in a browser tab', () => {
  it('explains that native plug-ins need the desktop app and offers no scan', async () => {
    render(<NativePluginManager />);
    await expect
      .element(
        page.getByText(
          'Plugins installed on your computer need the Quorvale desktop app — a browser tab cannot load native code. Web Audio Modules, below, work here and on the desktop.',
        ),
      )
      .toBeVisible();
    expect(page.getByRole('button', { name: 'Scan' }).elements()).toHaveLength(0);
  });
});
