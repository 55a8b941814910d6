import { existsSync } from 'node:fs';
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startBackend, type RunningBackend } from '../../../backend/src/index.ts';
import { LOCAL_BACKEND_URL } from '../../services/backend/config';
import { formatByteSize } from '../../studio/projectFile/projectJson';
import { ShellSession, xpathText } from './webDriver';

// Screenshots taken here are artefacts for people to look at, written to web/test-results/ (git-ignored);
// none is compared against a stored image.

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
const shellReady = existsSync(shellBinary) && Boolean(process.env.DISPLAY);
const ready = shellReady && existsSync(fixturePlugins);

const button = (name: string) => `//button[normalize-space()=${xpathText(name)}]`;
const menuItem = (name: string) => `//*[@role='menuitem' and normalize-space()=${xpathText(name)}]`;

/** A home folder of the test's own, with its Downloads folder named the way the desktop names it. */
async function freshHome(): Promise<string> {
  const home = await mkdtemp(join(tmpdir(), 'quorvale-web-shell-'));
  await mkdir(join(home, '.config'), { recursive: true });
  await writeFile(join(home, '.config', 'user-dirs.dirs'), 'XDG_DOWNLOAD_DIR="$HOME/Downloads"\n');
  return home;
}

function shellEnvironment(home: string): NodeJS.ProcessEnv {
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
  return env;
}

describe.skipIf(!ready)('the interface in the desktop shell window', () => {
  let home: string;
  let shell: ShellSession;

  beforeAll(async () => {
    home = await freshHome();
    shell = await ShellSession.start(shellBinary, shellEnvironment(home));
  }, 60_000);

  afterAll(async () => {
    await shell?.close();
    if (home) await rm(home, { recursive: true, force: true });
  });

  it('scans the fixture plug-ins through the real plugin host and lists what failed', async () => {
    await shell.navigate('app://localhost/settings/plugins');
    await shell.waitForText('Scan to find CLAP and VST3 plugins installed on this computer.');
    await shell.declineCookies();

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

/**
 * The embedded interface talks to the local backend at its built-in address (a build without
 * settings, as `make build` makes it), so the test runs a fresh backend exactly there.
 */
async function startBackendAtBuiltInAddress(dataDir: string): Promise<RunningBackend> {
  const port = Number(new URL(LOCAL_BACKEND_URL).port);
  await new Promise<void>((resolvePort, reject) => {
    const probe = createServer();
    probe.once('error', () =>
      reject(
        new Error(
          `port ${port} is taken: the desktop interface talks to the local backend at ${LOCAL_BACKEND_URL}, ` +
            'so this test starts its own there. Stop whatever listens on it and run the test again.',
        ),
      ),
    );
    probe.listen(port, '127.0.0.1', () => probe.close(() => resolvePort()));
  });
  return startBackend({ port, dataDir });
}

describe.skipIf(!shellReady)('the studio in the desktop shell window, signed in to the local backend', () => {
  let home: string;
  let backend: RunningBackend | undefined;
  let shell: ShellSession | undefined;
  const email = `shell-${crypto.randomUUID().slice(0, 8)}@example.test`;
  const password = 'correct horse battery';

  beforeAll(async () => {
    home = await freshHome();
    backend = await startBackendAtBuiltInAddress(join(home, 'backend'));
    const signUp = await fetch(`${backend.url}/auth/v1/signup`, {
      method: 'POST',
      headers: { apikey: backend.anonKey, 'Content-Type': 'application/json' },
      body: JSON.stringify({ email, password }),
    });
    if (!signUp.ok) throw new Error(`sign-up failed: ${signUp.status} ${await signUp.text()}`);
    shell = await ShellSession.start(shellBinary, shellEnvironment(home));
  }, 120_000);

  afterAll(async () => {
    await shell?.close();
    await backend?.stop();
    if (home) await rm(home, { recursive: true, force: true });
  });

  it('exports the project into the Downloads folder under its cleaned name', async () => {
    const window = shell as ShellSession;
    await window.navigate('app://localhost/auth');
    await window.waitForText('Log in to Quorvale');
    await window.declineCookies();
    await window.type("//input[@type='email']", email);
    await window.type("//input[@type='password']", password);
    await window.click(button('Log in'));
    await window.waitForText('Sign out');

    await window.navigate('app://localhost/studio?view=arrangement');
    await window.waitForText('Untitled Project');

    // A name no file system takes as it is, brought in by importing a project file.
    const name = 'Demo: A/B "mix"';
    const source = join(home, 'source.quorvale.json');
    await writeFile(
      source,
      JSON.stringify({ schema: 'quorvale-project', version: 1, project: { name, tracks: [{ name: 'Vocals' }] } }),
    );
    await window.click(button('Project'));
    await window.click(menuItem('Import project…'));
    await window.type("//*[@role='dialog']//input[@type='file']", source);
    await window.click(button('Import'));
    await window.waitForText('Replaced project — 1 tracks');

    await window.click(button('Add track'));
    await window.click(menuItem('Audio track'));
    await window.waitForText('Track 1');

    await window.click(button('Project'));
    await window.click(menuItem('Export project…'));
    await window.click(button('Export'));
    const fileName = 'Demo_ A_B _mix_.quorvale.json';
    // The export's own notice follows the save's, so once it shows both are there.
    const text = await window.waitForText('Exported 2 tracks (');
    expect(text).toContain(`Saved ${fileName}`);

    const saved = await readFile(join(home, 'Downloads', fileName));
    const file = JSON.parse(saved.toString('utf8')) as {
      schema: string;
      version: number;
      project: { name: string; tracks: { name: string; type: string }[] };
    };
    expect(file.schema).toBe('quorvale-project');
    expect(file.version).toBe(1);
    expect(file.project.name).toBe(name);
    expect(file.project.tracks.map((t) => [t.name, t.type])).toEqual([
      ['Vocals', 'audio'],
      ['Track 1', 'audio'],
    ]);
    // The notice names what was written: the same number of tracks and bytes.
    expect(text).toContain(`Exported 2 tracks (${formatByteSize(saved.length)})`);
    expect(text).toContain(join(home, 'Downloads'));
    await writeFile(
      resolve(import.meta.dirname, '../../test-results/shell-project-export.png'),
      await window.screenshot(),
    );
  }, 180_000);
});
