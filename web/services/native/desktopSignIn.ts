import { adoptSession } from '../backend/client';
import { feedback } from '../feedback';
import { ENGINE_UNAVAILABLE_TEXT, nativeEngine } from './engine';
import { invokeShell, rejectionText, shellBridge } from './shellBridge';

/**
 * Sign-in with an external identity provider from the desktop: the provider's pages open in the
 * system browser, and the answer comes back through the desktop app (or the native engine host).
 */

export type OAuthProvider = 'google' | 'apple' | 'microsoft';

export const PROVIDER_NAMES: Record<OAuthProvider, string> = {
  google: 'Google',
  apple: 'Apple',
  microsoft: 'Microsoft',
};

export const OAUTH_STATE_KEY = 'desktop-oauth-state';
export const OAUTH_REDIRECT_URI = 'quorvale://oauth-callback';
/** The shell command that opens an address with the system's default handler. */
export const SHELL_OPEN_COMMAND = 'shell_open';

interface WebOriginSettings {
  VITE_QUORVALE_WEB_ORIGIN?: string;
}

export const webOrigin = (
  (import.meta.env as WebOriginSettings).VITE_QUORVALE_WEB_ORIGIN ?? 'https://quorvale.app'
).replace(/\/+$/, '');

export function initiationUrl(origin: string, provider: OAuthProvider, state: string): string {
  const url = new URL('/~oauth/initiate', origin);
  url.searchParams.set('provider', provider);
  url.searchParams.set('redirect_uri', OAUTH_REDIRECT_URI);
  url.searchParams.set('state', state);
  return url.toString();
}

interface OAuthEventDetail {
  access_token?: unknown;
  refresh_token?: unknown;
  error?: unknown;
}

/** Asks the native engine host to sign in; its answer arrives later as the page event "quorvale:oauth". */
async function askEngineHost(provider: OAuthProvider): Promise<void> {
  const native = nativeEngine();
  if (!native) throw new Error(ENGINE_UNAVAILABLE_TEXT);
  await native.call('startOAuth', { provider });
}

function waitForEngineSignIn(provider: OAuthProvider): Promise<{ access_token: string; refresh_token: string }> {
  return new Promise((resolve, reject) => {
    const onResult = (event: Event) => {
      const detail = ((event as CustomEvent<OAuthEventDetail>).detail ?? {}) as OAuthEventDetail;
      if (typeof detail.error === 'string' && detail.error) return reject(new Error(detail.error));
      if (typeof detail.access_token !== 'string' || typeof detail.refresh_token !== 'string') {
        return reject(new Error('sign-in returned no session'));
      }
      resolve({ access_token: detail.access_token, refresh_token: detail.refresh_token });
    };
    window.addEventListener('quorvale:oauth', onResult, { once: true });
    askEngineHost(provider).catch((reason: unknown) => {
      window.removeEventListener('quorvale:oauth', onResult);
      reject(reason instanceof Error ? reason : new Error(rejectionText(reason)));
    });
  });
}

/** Starts sign-in; resolves true once it is under way (shell) or done (engine host). Never throws. */
export async function startDesktopSignIn(provider: OAuthProvider): Promise<boolean> {
  const name = PROVIDER_NAMES[provider];
  try {
    const bridge = shellBridge();
    if (bridge) {
      const state = crypto.randomUUID();
      sessionStorage.setItem(OAUTH_STATE_KEY, state);
      await invokeShell(bridge, SHELL_OPEN_COMMAND, { path: initiationUrl(webOrigin, provider, state) });
      feedback.notify({ kind: 'info', title: `Continue signing in with ${name} in your browser.` });
      return true;
    }
    if (!nativeEngine()) throw new Error('the native bridge is not available');
    await adoptSession(await waitForEngineSignIn(provider));
    return true;
  } catch {
    feedback.notify({ kind: 'error', title: `${name} sign-in failed. Please try again.` });
    return false;
  }
}

export type CompletionResult = { ok: true } | { ok: false; error: string };

/**
 * Finishes a sign-in that came back through the redirect address or the loopback endpoint. The
 * returned `state` must be the one this app stored when it started, so that an answer meant for
 * another sign-in (or forged by another page) can never become this app's session.
 */
export async function completeDesktopSignIn(params: URLSearchParams): Promise<CompletionResult> {
  const expected = sessionStorage.getItem(OAUTH_STATE_KEY);
  sessionStorage.removeItem(OAUTH_STATE_KEY);
  const state = params.get('state');
  if (!expected || !state || state !== expected) return { ok: false, error: 'sign-in state does not match' };
  const error = params.get('error_description') || params.get('error');
  if (error) return { ok: false, error };
  const accessToken = params.get('access_token');
  const refreshToken = params.get('refresh_token');
  if (!accessToken || !refreshToken) return { ok: false, error: 'sign-in returned no session' };
  try {
    await adoptSession({ access_token: accessToken, refresh_token: refreshToken });
    return { ok: true };
  } catch (reason) {
    return { ok: false, error: rejectionText(reason) };
  }
}
