import { describe, expect, it } from 'vitest';
import { createConnectionWatch, type ConnectionProbe } from './connection';
import { buildSignature, createVersionWatch } from './newVersion';
import { loadPageCode, type PageCodeRecovery } from './pageCode';

describe('connection watch', () => {
  function watch(probe: () => ConnectionProbe) {
    let tick = () => {};
    const connection = createConnectionWatch({ probe, every: (run) => ((tick = run), () => {}) });
    connection.start();
    return { connection, tick: (times = 1) => Array.from({ length: times }, () => tick()) };
  }

  it('two failed looks show reconnecting, thirty offline, one good look clears it', () => {
    let probe: ConnectionProbe = { channels: 1, connected: true };
    const { connection, tick } = watch(() => probe);
    expect(connection.state()).toEqual({ status: 'connected', retryCount: 0 });
    probe = { channels: 1, connected: false };
    tick();
    expect(connection.state().status).toBe('connected');
    tick();
    expect(connection.state()).toEqual({ status: 'reconnecting', retryCount: 2 });
    tick(27);
    expect(connection.state()).toEqual({ status: 'reconnecting', retryCount: 29 });
    tick();
    expect(connection.state()).toEqual({ status: 'offline', retryCount: 30 });
    tick(100);
    expect(connection.state()).toEqual({ status: 'offline', retryCount: 30 });
    probe = { channels: 1, connected: undefined };
    tick();
    expect(connection.state()).toEqual({ status: 'connected', retryCount: 0 });
    probe = { channels: 0, connected: false };
    tick();
    expect(connection.state()).toEqual({ status: 'idle', retryCount: 0 });
  });

  it('tells its listeners only about changes, and a throwing probe reads as idle', () => {
    let calls = 0;
    const { connection, tick } = watch(() => {
      if (calls++ > 2) throw new Error('no client');
      return { channels: 2, connected: true };
    });
    let told = 0;
    connection.subscribe(() => told++);
    tick(2);
    expect(told).toBe(0);
    tick();
    expect(told).toBe(1);
    expect(connection.state().status).toBe('idle');
  });
});

describe('new version', () => {
  it('signs a build by its own module scripts', () => {
    expect(buildSignature(['/assets/index-B2.js', '/assets/vendor-A1.js', '/cdn/x.js', '/src/main.tsx'])).toBe(
      '/assets/index-B2.js|/assets/vendor-A1.js|/src/main.tsx',
    );
  });

  it('marks a different deployed build once; the same, an empty or an unreadable one is not new', async () => {
    let now = 0;
    let deployed: () => Promise<string[]> = async () => ['/assets/index-A.js'];
    const version = createVersionWatch({
      runningSignature: () => '/assets/index-A.js',
      deployedScripts: () => deployed(),
      now: () => now,
    });
    let told = 0;
    version.subscribe(() => told++);
    await version.check();
    deployed = async () => [];
    now += 60_000;
    await version.check();
    deployed = () => Promise.reject(new Error('offline'));
    now += 60_000;
    await version.check();
    deployed = async () => ['/assets/index-B.js'];
    now += 30_000;
    await version.check();
    expect(version.available()).toBe(false);
    now += 30_000;
    await version.check();
    expect(version.available()).toBe(true);
    version.markAvailable();
    expect(told).toBe(1);
  });
});

describe('page code recovery', () => {
  const staleError = () => new TypeError('Failed to fetch dynamically imported module: /assets/Settings-X.js');

  function recovery(userAgent = 'Mozilla/5.0 Chrome/140') {
    const stored = new Map<string, string>();
    const events: string[] = [];
    const deps: PageCodeRecovery = {
      sleep: async (ms) => void events.push(`sleep ${ms}`),
      storage: { getItem: (k) => stored.get(k) ?? null, setItem: (k, v) => void stored.set(k, v) },
      userAgent,
      now: () => 50_000,
      reload: () => void events.push('reload'),
      markNewVersion: () => void events.push('new version'),
    };
    return { deps, events, stored };
  }

  it('tries three times, then reloads once; a second failure within ten seconds is passed on', async () => {
    const { deps, events, stored } = recovery();
    let attempts = 0;
    const failing = () => (attempts++, Promise.reject(staleError()));
    void loadPageCode('settings', failing, deps);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(attempts).toBe(3);
    expect(events).toEqual(['sleep 300', 'sleep 900', 'new version', 'reload']);
    expect(stored.get('chunk-recovery:settings')).toBe('50000');
    stored.set('chunk-recovery:settings', String(50_000 - 9_999));
    await expect(loadPageCode('settings', failing, deps)).rejects.toThrow('Failed to fetch dynamically');
    expect(events.filter((e) => e === 'reload')).toHaveLength(1);
  });

  it('passes other failures on at once, succeeds on a retry, and never reloads for a crawler', async () => {
    const { deps, events } = recovery();
    await expect(loadPageCode('a', () => Promise.reject(new Error('syntax')), deps)).rejects.toThrow('syntax');
    let attempts = 0;
    const flaky = () => (++attempts < 3 ? Promise.reject(staleError()) : Promise.resolve('page'));
    await expect(loadPageCode('b', flaky, deps)).resolves.toBe('page');
    expect(events).toEqual(['sleep 300', 'sleep 900']);
    const bot = recovery('Mozilla/5.0 HeadlessChrome/140');
    await expect(loadPageCode('c', () => Promise.reject(staleError()), bot.deps)).rejects.toThrow();
    expect(bot.events).not.toContain('reload');
  });
});
