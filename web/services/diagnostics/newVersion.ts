/**
 * Whether the server holds a newer build than the one running: the running page's module scripts
 * against those of a fresh index.html. Once a newer one is found the mark stays for the page's life.
 */

/** The build's own scripts, by path: hashed files under /assets/ in a build, /src/ in development. */
export function buildSignature(scriptPaths: readonly string[]): string {
  return scriptPaths
    .filter((path) => /\/assets\/[^/]+\.m?js$/.test(path) || path.startsWith('/src/'))
    .sort()
    .join('|');
}

export interface VersionWatchOptions {
  runningSignature: () => string;
  /** Script paths of the deployed index.html; rejects when it cannot be fetched or read. */
  deployedScripts: () => Promise<string[]>;
  now?: () => number;
}

export const MIN_CHECK_GAP_MS = 60_000;

export function createVersionWatch({ runningSignature, deployedScripts, now = Date.now }: VersionWatchOptions) {
  let available = false;
  let running: Promise<void> | undefined;
  let lastStarted = -Infinity;
  const listeners = new Set<() => void>();

  const mark = () => {
    if (available) return;
    available = true;
    for (const listener of listeners) listener();
  };

  async function compare(): Promise<void> {
    try {
      const deployed = buildSignature(await deployedScripts());
      if (deployed && deployed !== runningSignature()) mark();
    } catch {
      // An unreachable or unreadable index.html finds nothing new.
    }
  }

  return {
    check(): Promise<void> {
      if (available) return Promise.resolve();
      if (running) return running;
      if (now() - lastStarted < MIN_CHECK_GAP_MS) return Promise.resolve();
      lastStarted = now();
      running = compare().finally(() => (running = undefined));
      return running;
    },
    /** Page code that failed to load repeatedly is the other sign of a newer build. */
    markAvailable: mark,
    available: () => available,
    subscribe(listener: () => void): () => void {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
  };
}

export type VersionWatch = ReturnType<typeof createVersionWatch>;
