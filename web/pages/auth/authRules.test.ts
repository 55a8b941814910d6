import { describe, expect, it } from 'vitest';
import {
  ATTEMPTS_KEY,
  invalidResetText,
  providerErrorText,
  providerSignInAvailable,
  readResetLink,
  redirectTarget,
  signInErrorText,
  signUpErrorText,
  takeAttempt,
  validateAccountForm,
  validateResetEmail,
} from './authRules';

const fields = (email: string, password = 'secret1', confirmPassword = password) => ({
  email,
  password,
  confirmPassword,
});

describe('account form validation', () => {
  it.each([
    ['signin', fields(''), { email: 'Email is required' }],
    ['signin', fields('   '), { email: 'Email is required' }],
    ['signin', fields('a@b.c'), { email: 'Please enter a valid email address' }],
    ['signin', fields('a@b.co'), {}],
    ['signin', fields('a b@c.de'), { email: 'Please enter a valid email address' }],
    ['signin', fields('ab.cd'), { email: 'Please enter a valid email address' }],
    ['signin', fields('a@bc'), { email: 'Please enter a valid email address' }],
    ['signin', fields('a@b.co', ''), { password: 'Password is required' }],
    ['signin', fields('a@b.co', '12345'), { password: 'Password must be at least 6 characters' }],
    ['signin', fields('a@b.co', '123456', 'other1'), {}],
    ['signup', fields('a@b.co', '123456', 'other1'), { confirmPassword: 'Passwords do not match' }],
    [
      'signup',
      fields('', '', 'x'),
      { email: 'Email is required', password: 'Password is required', confirmPassword: 'Passwords do not match' },
    ],
  ] as const)('%s %o → %o', (mode, form, errors) => {
    expect(validateAccountForm(mode, form)).toEqual(errors);
  });

  it.each([
    ['a@b.c', undefined],
    ['a@b', 'Please enter a valid email address'],
    ['a @b.c', 'Please enter a valid email address'],
    ['', 'Please enter a valid email address'],
  ])('reset request %s → %s', (email, error) => expect(validateResetEmail(email)).toBe(error));
});

describe('sign-in attempt limit', () => {
  const memory = () => {
    const data = new Map<string, string>();
    return {
      getItem: (k: string) => data.get(k) ?? null,
      setItem: (k: string, v: string) => void data.set(k, v),
      data,
    };
  };

  it('refuses the sixth attempt within a minute without recording it, and allows one after the first ages out', () => {
    const storage = memory();
    const allowed = [0, 10_000, 20_000, 30_000, 40_000].map((t) => takeAttempt(storage, t));
    expect(allowed).toEqual([true, true, true, true, true]);
    expect(takeAttempt(storage, 59_999)).toBe(false);
    expect(JSON.parse(storage.data.get(ATTEMPTS_KEY) ?? 'null')).toHaveLength(5);
    expect(takeAttempt(storage, 60_000)).toBe(true);
    expect(takeAttempt(storage, 60_001)).toBe(false);
  });

  it('reads an unreadable list as none', () => {
    const storage = memory();
    storage.setItem(ATTEMPTS_KEY, '{not json');
    expect(takeAttempt(storage, 0)).toBe(true);
  });
});

describe('redirect after sign-in', () => {
  it.each([
    [{ pathname: '/studio', search: '?project=42', hash: '#mix' }, null, '/studio?project=42#mix'],
    [undefined, '/sounds?x=1', '/sounds?x=1'],
    [undefined, '//elsewhere', '/dashboard'],
    [undefined, '/\\elsewhere', '/dashboard'],
    [undefined, 'https://evil.test/', '/dashboard'],
    [undefined, null, '/dashboard'],
    [{ pathname: '//evil.test' }, '/sounds', '/sounds'],
  ])('from %o, stored %s → %s', (from, stored, target) => expect(redirectTarget(from, stored)).toBe(target));
});

describe('error texts', () => {
  it.each([
    ['no_code', 'Authorization failed. Please try again.'],
    ['token_exchange_failed', 'Failed to complete sign in. Please try again.'],
    ['userinfo_failed', 'Failed to retrieve your profile. Please try again.'],
    ['user_creation_failed', 'Failed to create your account. Please try again.'],
    ['signin_failed', 'Failed to sign in. Please try again.'],
    ['oops', 'Authentication error: oops'],
  ])('provider error %s', (code, text) => expect(providerErrorText(code)).toBe(text));

  it.each([
    ['Invalid login credentials', 'Invalid email or password. Please check your credentials and try again.'],
    ['Email not confirmed', 'Please check your email and click the confirmation link before signing in.'],
    ['Too many sign-in attempts; try again in a minute', 'Too many sign-in attempts; try again in a minute'],
  ])('sign-in error %s', (message, text) => expect(signInErrorText(message)).toBe(text));

  it.each([
    ['User already registered', 'An account with this email already exists. Please sign in instead.', true],
    ['Password should be at least 6 characters', 'Password must be at least 6 characters long.', false],
    ['Unable to validate email address: invalid format', 'Unable to validate email address: invalid format', false],
  ])('sign-up error %s', (message, text, toSignIn) => expect(signUpErrorText(message)).toEqual({ text, toSignIn }));
});

describe('provider sign-in availability', () => {
  it.each([
    ['https://quorvale.app', true],
    ['https://beta.quorvale.app', true],
    ['https://www.quorvale.app', false],
    ['http://quorvale.app', false],
    ['https://pr-12.preview.example.dev', true],
    ['http://127.0.0.1:8080', false],
    ['app://localhost', false],
    ['https://quorvale.app.evil.test', false],
  ])('%s → %s', (origin, available) => {
    expect(providerSignInAvailable(origin, 'quorvale.app', ['.preview.example.dev'])).toBe(available);
  });
});

describe('reset links', () => {
  it.each([
    ['', '#error_description=Email+link+is+invalid', { kind: 'invalid', text: 'Email link is invalid' }],
    ['', '#error=access_denied', { kind: 'invalid', text: 'access_denied' }],
    ['?token_hash=abc&type=recovery', '', { kind: 'verify', tokenHash: 'abc' }],
    ['', '#type=recovery', { kind: 'valid' }],
    ['', '#access_token=x', { kind: 'valid' }],
    ['', '', { kind: 'unknown' }],
  ])('%s %s', (search, hash, link) => expect(readResetLink(search, hash)).toEqual(link));

  it('explains an invalid link', () => {
    expect(invalidResetText('Email link is invalid')).toBe(
      'Email link is invalid. Request a new reset link and open it directly from your inbox.',
    );
    expect(invalidResetText(undefined)).toBe('This password reset link is invalid or has expired.');
  });
});
