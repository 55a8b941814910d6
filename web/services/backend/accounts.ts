import type { AuthChangeEvent, EmailOtpType, Session, User } from '@supabase/supabase-js';

export type { AuthChangeEvent, EmailOtpType, Session, User };
import { adoptSession, backendClient } from './client';
import { backendConfig } from './config';
import { invokeServerFunction } from './invoke';

/** The account operations the sign-in pages use, each answering with the backend's error text. */

export type Outcome = { error: string | null };

const failure = (error: { message: string } | null): Outcome => ({ error: error ? error.message : null });

export async function signInWithPassword(email: string, password: string): Promise<Outcome> {
  const { error } = await backendClient().auth.signInWithPassword({ email: email.trim(), password });
  return failure(error);
}

export async function signUp(
  email: string,
  password: string,
  origin: string,
): Promise<Outcome & { signedIn: boolean }> {
  const { data, error } = await backendClient().auth.signUp({
    email: email.trim(),
    password,
    // The mailed link lands on the confirmation page, which checks it and then opens the dashboard.
    options: { emailRedirectTo: `${origin}/auth/confirm` },
  });
  return { ...failure(error), signedIn: !error && data.session !== null };
}

export async function sendWelcomeMail(email: string): Promise<void> {
  const { error } = await invokeServerFunction('send-email', {
    body: { action: 'welcome', name: email.split('@')[0] },
  });
  if (error) console.error('Welcome email failed:', error);
}

export async function requestPasswordReset(email: string, origin: string): Promise<Outcome> {
  const { error } = await backendClient().auth.resetPasswordForEmail(email.trim(), {
    redirectTo: `${origin}/reset-password`,
  });
  return failure(error);
}

export async function verifyToken(tokenHash: string, type: EmailOtpType): Promise<Outcome> {
  const { error } = await backendClient().auth.verifyOtp({ token_hash: tokenHash, type });
  return failure(error);
}

export async function exchangeCode(code: string): Promise<Outcome> {
  const { error } = await backendClient().auth.exchangeCodeForSession(code);
  return failure(error);
}

export async function adoptTokens(accessToken: string, refreshToken: string): Promise<Outcome> {
  try {
    await adoptSession({ access_token: accessToken, refresh_token: refreshToken });
    return { error: null };
  } catch (error) {
    return { error: error instanceof Error ? error.message : String(error) };
  }
}

export async function updatePassword(password: string): Promise<Outcome> {
  const { error } = await backendClient().auth.updateUser({ password });
  return failure(error);
}

/** The address that starts Kestrel sign-in through the "kestrel-oauth" server function. */
export function kestrelAuthorizeUrl(origin: string): string {
  const base = `${backendConfig.url}/functions/v1/kestrel-oauth`;
  const query = `redirect_uri=${encodeURIComponent(`${base}/callback`)}&frontend_redirect=${encodeURIComponent(`${origin}/auth`)}`;
  return `${base}/authorize?${query}`;
}

export type SessionEventListener = (event: AuthChangeEvent, session: Session | null) => void;

/** Whether this build has a backend at all; without one nobody can sign in, but pages still open. */
export function hasBackend(): boolean {
  try {
    backendClient();
    return true;
  } catch (error) {
    console.error('Session unavailable:', error);
    return false;
  }
}

/**
 * Session events as the backend reports them: the stored session first ("INITIAL_SESSION"), then
 * every change. Returns the function that stops them; a build without a backend reports none.
 */
export function watchSessionEvents(listener: SessionEventListener): () => void {
  if (!hasBackend()) return () => undefined;
  const { data } = backendClient().auth.onAuthStateChange(listener);
  return () => data.subscription.unsubscribe();
}

export async function signOut(): Promise<void> {
  const { error } = await backendClient().auth.signOut();
  if (error) throw error;
}
