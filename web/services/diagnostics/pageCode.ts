import { isStaleCodeMessage } from './diagnostics';

/**
 * Loading a page's code on its first visit. A deployment replaces the hashed files a running page
 * asks for, so a load that fails that way is retried, and then the page is reloaded once to pick
 * up the new build; a second failure soon after goes to the error boundary instead of looping.
 */

export interface PageCodeRecovery {
  sleep(ms: number): Promise<void>;
  /** Session storage: the last recovery reload per page. */
  storage: Pick<Storage, 'getItem' | 'setItem'>;
  userAgent: string;
  now(): number;
  reload(): void;
  markNewVersion(): void;
}

export const RETRY_DELAYS_MS = [300, 900];
export const RECOVERY_WINDOW_MS = 10_000;

const BOTS =
  /bot|crawl|spider|slurp|bingpreview|headlesschrome|lighthouse|pagespeed|gtmetrix|prerender|facebookexternalhit|embedly|preview/i;

function isStaleCode(error: unknown): boolean {
  const message = error instanceof Error ? error.message : String(error);
  return isStaleCodeMessage(message) || /'text\/html' is not a valid javascript mime type/i.test(message);
}

export async function loadPageCode<M>(name: string, load: () => Promise<M>, recovery: PageCodeRecovery): Promise<M> {
  let failure: unknown;
  for (let attempt = 0; attempt <= RETRY_DELAYS_MS.length; attempt++) {
    try {
      return await load();
    } catch (error) {
      if (!isStaleCode(error)) throw error;
      failure = error;
      const delay = RETRY_DELAYS_MS[attempt];
      if (delay !== undefined) await recovery.sleep(delay);
    }
  }
  recovery.markNewVersion();
  const key = `chunk-recovery:${name}`;
  try {
    const last = Number(recovery.storage.getItem(key));
    if (recovery.now() - last < RECOVERY_WINDOW_MS || BOTS.test(recovery.userAgent)) throw failure;
    recovery.storage.setItem(key, String(recovery.now()));
  } catch {
    // Recovered a moment ago, a crawler, or no session storage to stop a reload loop with.
    throw failure;
  }
  recovery.reload();
  // The reload replaces the page; until it does, the page shows its loading state.
  return new Promise<M>(() => undefined);
}
