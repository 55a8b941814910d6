/** The sign-in pages' rules as plain functions: validation, attempt limit, redirects, error texts. */

export const MIN_PASSWORD_LENGTH = 6;
export const MAX_SIGN_IN_ATTEMPTS = 5;
export const SIGN_IN_WINDOW_MS = 60_000;
export const REDIRECT_KEY = 'auth:redirectTo';
export const ATTEMPTS_KEY = 'signInAttempts';
export const UNEXPECTED_ERROR = 'An unexpected error occurred. Please try again.';

/** Log-in and sign-up: local part, "@", domain, ".", at least two characters; no blanks. */
const ACCOUNT_EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]{2,}$/;
/** Reset request: text, "@", text, ".", text; no blanks. */
const RESET_EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

export type Mode = 'signin' | 'signup' | 'reset';

export interface Fields {
  email: string;
  password: string;
  confirmPassword: string;
}

export type FieldErrors = Partial<Record<keyof Fields, string>>;

export function validateAccountForm(mode: 'signin' | 'signup', fields: Fields): FieldErrors {
  const errors: FieldErrors = {};
  if (!fields.email.trim()) errors.email = 'Email is required';
  else if (!ACCOUNT_EMAIL.test(fields.email.trim())) errors.email = 'Please enter a valid email address';
  if (!fields.password) errors.password = 'Password is required';
  else if (fields.password.length < MIN_PASSWORD_LENGTH) {
    errors.password = `Password must be at least ${MIN_PASSWORD_LENGTH} characters`;
  }
  if (mode === 'signup' && fields.confirmPassword !== fields.password)
    errors.confirmPassword = 'Passwords do not match';
  return errors;
}

export function validateResetEmail(email: string): string | undefined {
  return RESET_EMAIL.test(email.trim()) ? undefined : 'Please enter a valid email address';
}

/** Attempt times within the window, oldest first; anything unreadable counts as none. */
export function recentAttempts(stored: string | null, nowMs: number): number[] {
  try {
    const value: unknown = JSON.parse(stored ?? '[]');
    if (!Array.isArray(value)) return [];
    return value.filter(
      (time): time is number => typeof time === 'number' && Number.isFinite(time) && nowMs - time < SIGN_IN_WINDOW_MS,
    );
  } catch {
    return [];
  }
}

/** Records an attempt when allowed; a refused attempt is not recorded. */
export function takeAttempt(storage: Pick<Storage, 'getItem' | 'setItem'>, nowMs = Date.now()): boolean {
  const attempts = recentAttempts(storage.getItem(ATTEMPTS_KEY), nowMs);
  if (attempts.length >= MAX_SIGN_IN_ATTEMPTS) return false;
  storage.setItem(ATTEMPTS_KEY, JSON.stringify([...attempts, nowMs]));
  return true;
}

export const TOO_MANY_ATTEMPTS = 'Too many sign-in attempts. Please wait a minute before trying again.';

export interface FromLocation {
  pathname: string;
  search?: string;
  hash?: string;
}

/** Only same-site paths: "/x" but never "//host" (another site) or "/\host" (read as "//" by browsers). */
export function isLocalPath(value: unknown): value is string {
  return typeof value === 'string' && value.startsWith('/') && !value.startsWith('//') && !value.startsWith('/\\');
}

export function locationText(from: FromLocation): string {
  return `${from.pathname}${from.search ?? ''}${from.hash ?? ''}`;
}

/** Where to go after sign-in: the `from` location, else the stored target, else the dashboard. */
export function redirectTarget(from: FromLocation | undefined, stored: string | null): string {
  if (from && isLocalPath(from.pathname)) return locationText(from);
  return isLocalPath(stored) ? stored : '/dashboard';
}

const PROVIDER_ERRORS: Record<string, string> = {
  no_code: 'Authorization failed. Please try again.',
  token_exchange_failed: 'Failed to complete sign in. Please try again.',
  userinfo_failed: 'Failed to retrieve your profile. Please try again.',
  user_creation_failed: 'Failed to create your account. Please try again.',
  signin_failed: 'Failed to sign in. Please try again.',
};

export function providerErrorText(code: string): string {
  return PROVIDER_ERRORS[code] ?? `Authentication error: ${code}`;
}

export function signInErrorText(message: string): string {
  if (message.includes('Invalid login credentials')) {
    return 'Invalid email or password. Please check your credentials and try again.';
  }
  if (message.includes('Email not confirmed'))
    return 'Please check your email and click the confirmation link before signing in.';
  return message;
}

/** The sign-up failure's text, and whether the page should switch to log-in. */
export function signUpErrorText(message: string): { text: string; toSignIn: boolean } {
  if (message.includes('User already registered')) {
    return { text: 'An account with this email already exists. Please sign in instead.', toSignIn: true };
  }
  if (message.includes('Password should be at least'))
    return { text: 'Password must be at least 6 characters long.', toSignIn: false };
  return { text: message, toSignIn: false };
}

/**
 * Provider sign-in on the web works only on the maker's site (https, the apex or a subdomain other
 * than www) and on the hosting platform's preview hosts.
 */
export function providerSignInAvailable(
  origin: string,
  makerDomain: string,
  previewSuffixes: readonly string[],
): boolean {
  let url: URL;
  try {
    url = new URL(origin);
  } catch {
    return false;
  }
  if (url.protocol !== 'https:') return false;
  const host = url.hostname;
  if (host === makerDomain) return true;
  if (host.endsWith(`.${makerDomain}`)) return host !== `www.${makerDomain}`;
  return previewSuffixes.some((suffix) => host.endsWith(suffix));
}

/** The reset link's state from its address, before any backend call. */
export type ResetLink =
  { kind: 'invalid'; text?: string } | { kind: 'verify'; tokenHash: string } | { kind: 'valid' } | { kind: 'unknown' };

export function readResetLink(search: string, hash: string): ResetLink {
  const fragment = new URLSearchParams(hash.replace(/^#/, ''));
  const query = new URLSearchParams(search);
  // URLSearchParams already reads "+" as a blank.
  const error = fragment.get('error_description') || fragment.get('error');
  if (error) return { kind: 'invalid', text: error };
  const tokenHash = query.get('token_hash');
  if (tokenHash) return { kind: 'verify', tokenHash };
  if (fragment.get('type') === 'recovery' || fragment.get('access_token')) return { kind: 'valid' };
  return { kind: 'unknown' };
}

export function invalidResetText(text: string | undefined): string {
  return text
    ? `${text.replace(/\.$/, '')}. Request a new reset link and open it directly from your inbox.`
    : 'This password reset link is invalid or has expired.';
}
