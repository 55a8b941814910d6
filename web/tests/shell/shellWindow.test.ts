import { existsSync } from 'node:fs';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { ShellSession, xpathText } from './webDriver';

/**
 * The interface inside the real desktop shell window (under Xvfb), scanning the fixture plug-ins
 * that the native build makes through the real plugin host. Needs the native build: the shell
 * embeds web/dist, so `make build` (or `make test`) builds this interface into it first.
 */
// The native build folder: make passes BUILD_DIR on to its recipes when it is given.
const buildDir = resolve(
  import.meta.dirname,
  '../../..',
  process.env.QUORVALE_BUILD_DIR ?? process.env.BUILD_DIR ?? 'build',
);
const shellBinary = join(buildDir, 'bin', 'quorvale');
const fixturePlugins = join(buildDir, 'test-plugins');
const ready = existsSync(shellBinary) && existsSync(fixturePlugins) && Boolean(process.env.DISPLAY);

const button = (name: string) => `//button[normalize-space()=${xpathText(name)}]`;

describe.skipIf(!ready)('the interface in the desktop shell window', () => {
  let home: string;
  let shell: ShellSession;

  beforeAll(async () => {
    home = await mkdtemp(join(tmpdir(), 'quorvale-web-shell-'));
    await mkdir(join(home, '.config'), { recursive: true });
    await writeFile(join(home, '.config', 'user-dirs.dirs'), 'XDG_DOWNLOAD_DIR="$HOME/Downloads"\n');
    const env: NodeJS.ProcessEnv = {
      ...process.env,
      HOME: home,
      XDG_DATA_HOME: join(home, '.local', 'share'),
      XDG_CONFIG_HOME: join(home, '.config'),
      XDG_CACHE_HOME: join(home, '.cache'),
      QUORVALE_PLUGINHOST: join(buildDir, 'bin', 'quorvale-pluginhost'),
      CLAP_PATH: '',
      VST3_PATH: '',
    };
    delete env.DBUS_SESSION_BUS_ADDRESS;
    shell = await ShellSession.start(shellBinary, env);
  }, 60_000);

  afterAll(async () => {
    await shell?.close();
    if (home) await rm(home, { recursive: true, force: true });
  });

  it('scans the fixture plug-ins through the real plugin host and lists what failed', async () => {
    await shell.navigate('app://localhost/settings/plugins');
    await shell.waitForText('Scan to find CLAP plugins installed on this computer.');

    await shell.type('//input', fixturePlugins);
    await shell.click(button('Add'));
    await shell.waitForText(fixturePlugins);
    await shell.click(button('Scan'));

    const text = await shell.waitForText(/Found \d+ plugins/, 240_000);
    await mkdir(resolve(import.meta.dirname, '../../test-results'), { recursive: true });
    await writeFile(
      resolve(import.meta.dirname, '../../test-results/shell-plugin-manager.png'),
      await shell.screenshot(),
    );
    expect(text).toMatch(/\d+ files could not be loaded — see below\./);
    expect(text).toContain('Fixture Gain');
    expect(text).toContain('Could not be loaded');
    expect(text).toContain(join(fixturePlugins, 'crashload.clap'));
    expect(text).toContain('bundle exposes no plugin factory');
    // Crashed and hung probes are quarantined and can be tried again; plain failures cannot.
    expect(await shell.count(button('Try again'))).toBe(2);

    await shell.click(button('Try again'));
    await expect.poll(() => shell.count(button('Try again')), { timeout: 10_000 }).toBe(1);
  }, 300_000);
});
