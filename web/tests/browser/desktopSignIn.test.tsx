import { afterEach, beforeAll, describe, expect, inject, it, vi } from 'vitest';
import { page } from 'vitest/browser';
import { backendClient, configureBackend, currentSession } from '../../services/backend';
import {
  completeDesktopSignIn,
  OAUTH_STATE_KEY,
  SHELL_OPEN_COMMAND,
  startDesktopSignIn,
  webOrigin,
} from '../../services/native/desktopSignIn';
import { installFakeShell } from '../support/fakeShell';
import { cleanup, render } from './render';

beforeAll(() => {
  const backend = inject('backend');
  configureBackend({ url: backend.url, publicKey: backend.anonKey });
});

afterEach(() => {
  cleanup();
  sessionStorage.clear();
  localStorage.clear();
  delete window.__QUORVALE_SHELL__;
  vi.unstubAllGlobals();
});

async function issuedTokens() {
  const email = `desktop-${crypto.randomUUID()}@example.test`;
  const { data, error } = await backendClient().auth.signUp({ email, password: 'correct horse battery staple' });
  if (error || !data.session) throw error ?? new Error('sign-up returned no session');
  const tokens = { access_token: data.session.access_token, refresh_token: data.session.refresh_token };
  // Forget the session locally, as a desktop app that has not signed in yet would be.
  localStorage.clear();
  configureBackend({ url: inject('backend').url, publicKey: inject('backend').anonKey });
  return tokens;
}

describe('starting desktop sign-in', () => {
  it('in the shell, opens the broker in the system browser with a stored random state', async () => {
    const shell = installFakeShell({ [SHELL_OPEN_COMMAND]: () => null });
    render(<main />);
    expect(await startDesktopSignIn('microsoft')).toBe(true);
    const state = sessionStorage.getItem(OAUTH_STATE_KEY);
    expect(state).toMatch(/^[0-9a-f-]{36}$/);
    const opened = new URL((shell.calls[0]?.payload as { path: string }).path);
    expect(opened.origin + opened.pathname).toBe(`${webOrigin}/~oauth/initiate`);
    expect(Object.fromEntries(opened.searchParams)).toEqual({
      provider: 'microsoft',
      redirect_uri: 'quorvale://oauth-callback',
      state,
    });
    await expect.element(page.getByText('Continue signing in with Microsoft in your browser.')).toBeVisible();
  });

  it('without shell or engine, fails with the provider’s notice', async () => {
    render(<main />);
    expect(await startDesktopSignIn('apple')).toBe(false);
    await expect.element(page.getByText('Apple sign-in failed. Please try again.')).toBeVisible();
  });

  it('with the native engine, takes the tokens from its page event', async () => {
    const tokens = await issuedTokens();
    vi.stubGlobal('quorvaleNative', {
      available: true,
      subscribe: () => () => undefined,
      call: async (name: string) => {
        if (name === 'startOAuth') {
          setTimeout(() => window.dispatchEvent(new CustomEvent('quorvale:oauth', { detail: tokens })), 10);
        }
        return null;
      },
    });
    expect(await startDesktopSignIn('google')).toBe(true);
    expect((await currentSession())?.access_token).toBe(tokens.access_token);
  });
});

describe('completing desktop sign-in', () => {
  // The returned state is compared with the stored one: without a match the sign-in is refused.
  it.each([
    ['nothing was started', null, 'st'],
    ['the state differs', 'st', 'other'],
    ['the state is missing', 'st', null],
  ])('is refused when %s', async (_, stored, returned) => {
    const tokens = await issuedTokens();
    if (stored) sessionStorage.setItem(OAUTH_STATE_KEY, stored);
    const params = new URLSearchParams(tokens);
    if (returned) params.set('state', returned);
    expect(await completeDesktopSignIn(params)).toEqual({ ok: false, error: 'sign-in state does not match' });
    expect(await currentSession()).toBeNull();
  });

  it('adopts the session when the state matches, once', async () => {
    const tokens = await issuedTokens();
    sessionStorage.setItem(OAUTH_STATE_KEY, 'st-42');
    const params = new URLSearchParams({ ...tokens, state: 'st-42' });
    expect(await completeDesktopSignIn(params)).toEqual({ ok: true });
    expect((await currentSession())?.refresh_token).toBeTruthy();
    expect(sessionStorage.getItem(OAUTH_STATE_KEY)).toBeNull();
    expect(await completeDesktopSignIn(params)).toEqual({ ok: false, error: 'sign-in state does not match' });
  });

  it('passes the provider’s error on', async () => {
    sessionStorage.setItem(OAUTH_STATE_KEY, 's');
    const params = new URLSearchParams({ state: 's', error: 'access_denied', error_description: 'The user said no' });
    expect(await completeDesktopSignIn(params)).toEqual({ ok: false, error: 'The user said no' });
  });
});
