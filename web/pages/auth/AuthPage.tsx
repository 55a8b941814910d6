import { useEffect, useState, type FormEvent } from 'react';
import { Link, useLocation, useNavigate, useSearchParams } from 'react-router';
import { useAuth } from '../../services/session/AuthProvider';
import {
  completeDesktopSignIn,
  PROVIDER_NAMES,
  startDesktopSignIn,
  webOrigin,
  type OAuthProvider,
} from '../../services/native/desktopSignIn';
import { engineClient } from '../../services/native/engine';
import { isDesktop } from '../../services/native/shellBridge';
import { Button, buttonClasses } from '../../ui/Button';
import { BackIcon } from '../../ui/icons';
import { showNotice } from '../../ui/notices';
import { Spinner } from '../../ui/Spinner';
import {
  locationText,
  providerErrorText,
  providerSignInAvailable,
  REDIRECT_KEY,
  redirectTarget,
  signInErrorText,
  signUpErrorText,
  takeAttempt,
  TOO_MANY_ATTEMPTS,
  UNEXPECTED_ERROR,
  validateAccountForm,
  validateResetEmail,
  type FieldErrors,
  type Fields,
  type FromLocation,
  type Mode,
} from './authRules';
import {
  kestrelAuthorizeUrl,
  requestPasswordReset,
  sendWelcomeMail,
  signInWithPassword,
  signUp,
} from '../../services/backend/accounts';

const PROVIDERS: OAuthProvider[] = ['google', 'apple', 'microsoft'];
const MAKER_DOMAIN = new URL(webOrigin).hostname;
/** Preview hosts of the hosting platform that may use provider sign-in; none are configured. */
const PREVIEW_HOST_SUFFIXES: readonly string[] = [];
const BROKER_PROVIDER_KEY = 'auth:provider';

const EMPTY: Fields = { email: '', password: '', confirmPassword: '' };
type Message = { type: 'error' | 'success'; text: string } | null;

const HEADINGS: Record<Mode, { title: string; subtitle?: string }> = {
  signin: { title: 'Log in to Quorvale', subtitle: 'Welcome back — pick up where you left off' },
  signup: { title: 'Create your account' },
  reset: { title: 'Reset your password', subtitle: "Enter your email and we'll send you a reset link" },
};

/** On the web, provider sign-in goes through the broker, which returns to "/auth" with the tokens. */
function startBrokerSignIn(provider: OAuthProvider): void {
  const state = crypto.randomUUID();
  sessionStorage.setItem('desktop-oauth-state', state);
  sessionStorage.setItem(BROKER_PROVIDER_KEY, provider);
  const origin =
    provider === 'google' ? location.origin.replace(/\/\/(localhost|\[::1\])/, '//127.0.0.1') : location.origin;
  const url = new URL('/~oauth/initiate', webOrigin);
  url.search = new URLSearchParams({ provider, redirect_uri: `${origin}/auth`, state }).toString();
  location.assign(url.toString());
}

export function AuthPage() {
  const { user, session, loading, onSessionEvent } = useAuth();
  const navigate = useNavigate();
  const location = useLocation();
  const [searchParams] = useSearchParams();
  const from = (location.state as { from?: FromLocation } | null)?.from;

  // "/signup" arrives as "?mode=signup"; every other arrival starts with log-in.
  const [mode, setMode] = useState<Mode>(() => (searchParams.get('mode') === 'signup' ? 'signup' : 'signin'));
  const [fields, setFields] = useState<Fields>(EMPTY);
  const [errors, setErrors] = useState<FieldErrors>({});
  const [message, setMessage] = useState<Message>(() => {
    const code = searchParams.get('error');
    return code ? { type: 'error', text: providerErrorText(code) } : null;
  });
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    if (from) sessionStorage.setItem(REDIRECT_KEY, locationText(from));
  }, [from]);

  useEffect(() => {
    if (!user || !session) return;
    const target = redirectTarget(from, sessionStorage.getItem(REDIRECT_KEY));
    sessionStorage.removeItem(REDIRECT_KEY);
    void navigate(target, { replace: true });
  }, [user, session, from, navigate]);

  useEffect(
    () =>
      onSessionEvent((event) => {
        if (event === 'SIGNED_IN') showNotice({ kind: 'success', title: 'Successfully signed in!' });
        if (event === 'SIGNED_OUT') showNotice({ kind: 'success', title: 'Successfully signed out!' });
        if (event === 'PASSWORD_RECOVERY') showNotice({ kind: 'info', title: 'You can now set a new password.' });
      }),
    [onSessionEvent],
  );

  // A provider broker returned here with the session (or its failure) in the fragment.
  useEffect(() => {
    const fragment = new URLSearchParams(location.hash.replace(/^#/, ''));
    if (!fragment.has('state')) return;
    history.replaceState(history.state, '', location.pathname + location.search);
    const provider = sessionStorage.getItem(BROKER_PROVIDER_KEY) as OAuthProvider | null;
    sessionStorage.removeItem(BROKER_PROVIDER_KEY);
    void completeDesktopSignIn(fragment).then((result) => {
      if (!result.ok)
        setMessage({
          type: 'error',
          text: `${PROVIDER_NAMES[provider ?? 'google']} sign-in failed. Please try again.`,
        });
    });
    // Read once on arrival.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const edit = (field: keyof Fields, value: string) => {
    setFields((current) => ({ ...current, [field]: value }));
    setErrors((current) => ({ ...current, [field]: undefined }));
    setMessage(null);
  };

  const switchMode = (next: Mode) => {
    setMode(next);
    setFields((current) => ({ ...current, password: '', confirmPassword: '' }));
    setErrors({});
    setMessage(null);
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (mode === 'reset') return submitReset();
    const found = validateAccountForm(mode, fields);
    setErrors(found);
    if (Object.keys(found).length > 0) return;
    if (mode === 'signin' && !takeAttempt(sessionStorage)) {
      setMessage({ type: 'error', text: TOO_MANY_ATTEMPTS });
      return;
    }
    setBusy(true);
    try {
      if (mode === 'signin') {
        const { error } = await signInWithPassword(fields.email, fields.password);
        if (error) setMessage({ type: 'error', text: signInErrorText(error) });
      } else {
        const { error, signedIn } = await signUp(fields.email, fields.password, window.location.origin);
        if (error) {
          const { text, toSignIn } = signUpErrorText(error);
          if (toSignIn) switchMode('signin');
          setMessage({ type: 'error', text });
        } else {
          setMessage({
            type: 'success',
            text: 'Account created successfully! Please check your email for a confirmation link.',
          });
          setFields(EMPTY);
          if (signedIn) void sendWelcomeMail(fields.email);
        }
      }
    } catch {
      setMessage({ type: 'error', text: UNEXPECTED_ERROR });
    } finally {
      setBusy(false);
    }
  };

  const submitReset = async () => {
    const error = validateResetEmail(fields.email);
    setErrors(error ? { email: error } : {});
    if (error) return;
    setBusy(true);
    try {
      const outcome = await requestPasswordReset(fields.email, window.location.origin);
      setMessage(
        outcome.error
          ? { type: 'error', text: outcome.error }
          : { type: 'success', text: 'Password reset email sent! Check your inbox for a link to reset your password.' },
      );
    } catch {
      setMessage({ type: 'error', text: UNEXPECTED_ERROR });
    } finally {
      setBusy(false);
    }
  };

  if (loading) {
    return (
      <div className="flex min-h-screen items-center justify-center gap-2 text-fg-muted" role="status">
        <Spinner /> Loading...
      </div>
    );
  }

  const nativeSignIn = isDesktop() || engineClient.isAvailable();
  const providersEnabled =
    nativeSignIn || providerSignInAvailable(window.location.origin, MAKER_DOMAIN, PREVIEW_HOST_SUFFIXES);
  const heading = HEADINGS[mode];
  const busyLabel = { signin: 'Logging in...', signup: 'Creating account...', reset: 'Sending reset link...' }[mode];
  const label = { signin: 'Log in', signup: 'Create account', reset: 'Send Reset Link' }[mode];

  return (
    <main id="main-content" className="flex min-h-screen flex-col items-center justify-center p-6">
      <title>Sign In or Sign Up</title>
      <meta name="robots" content="noindex" />
      <Link to="/" className={buttonClasses('ghost', 'sm', 'absolute top-4 left-4')}>
        <BackIcon aria-hidden />
        Home
      </Link>
      <div className="w-full max-w-sm rounded-lg border border-line bg-panel p-6 shadow-xl">
        <h1 className="text-xl font-semibold">{heading.title}</h1>
        {heading.subtitle && <p className="mt-1 text-sm text-fg-muted">{heading.subtitle}</p>}

        {message && (
          <p
            role={message.type === 'error' ? 'alert' : 'status'}
            className={`mt-4 rounded border px-3 py-2 text-sm ${message.type === 'error' ? 'border-red-800 bg-red-950 text-red-200' : 'border-emerald-800 bg-emerald-950 text-emerald-200'}`}
          >
            {message.text}
          </p>
        )}

        <form className="mt-4 flex flex-col gap-3" onSubmit={(event) => void submit(event)} noValidate>
          <Field
            label="Email"
            type="email"
            autoComplete="email"
            value={fields.email}
            error={errors.email}
            onChange={(v) => edit('email', v)}
          />
          {mode !== 'reset' && (
            <Field
              label="Password"
              type="password"
              autoComplete={mode === 'signup' ? 'new-password' : 'current-password'}
              value={fields.password}
              error={errors.password}
              onChange={(v) => edit('password', v)}
            />
          )}
          {mode === 'signup' && (
            <Field
              label="Confirm password"
              type="password"
              autoComplete="new-password"
              value={fields.confirmPassword}
              error={errors.confirmPassword}
              onChange={(v) => edit('confirmPassword', v)}
            />
          )}
          {mode === 'signin' && (
            <button
              type="button"
              className="self-end text-xs text-accent-text hover:underline"
              onClick={() => switchMode('reset')}
            >
              Forgot password?
            </button>
          )}
          <Button type="submit" variant="primary" className="h-9 justify-center" disabled={busy}>
            {busy ? busyLabel : label}
          </Button>
        </form>

        {mode === 'reset' ? (
          <button
            type="button"
            className="mt-4 text-sm text-accent-text hover:underline"
            onClick={() => switchMode('signin')}
          >
            Back to sign in
          </button>
        ) : (
          <>
            <p className="mt-4 text-center text-sm text-fg-muted">
              {mode === 'signin' ? 'New to Quorvale?' : 'Already have an account?'}{' '}
              <button
                type="button"
                className="text-accent-text hover:underline"
                onClick={() => switchMode(mode === 'signin' ? 'signup' : 'signin')}
              >
                {mode === 'signin' ? 'Sign up for free' : 'Log in'}
              </button>
            </p>
            <div className="my-4 flex items-center gap-2 text-xs text-fg-subtle">
              <span className="h-px flex-1 bg-raised" />
              Or continue with
              <span className="h-px flex-1 bg-raised" />
            </div>
            <div className="grid grid-cols-3 gap-2">
              {PROVIDERS.map((provider) => (
                <Button
                  key={provider}
                  className="justify-center"
                  disabled={!providersEnabled}
                  onClick={() => (nativeSignIn ? void startDesktopSignIn(provider) : startBrokerSignIn(provider))}
                >
                  {PROVIDER_NAMES[provider]}
                </Button>
              ))}
            </div>
            {!providersEnabled && (
              <p className="mt-2 text-xs text-fg-subtle">
                Google, Apple and Microsoft sign-in work only on {MAKER_DOMAIN}. Here, use your email and password or
                Kestrel.
              </p>
            )}
            <Button
              className="mt-2 w-full justify-center"
              onClick={() => window.location.assign(kestrelAuthorizeUrl(window.location.origin))}
            >
              Kestrel
            </Button>
          </>
        )}
        <p className="mt-5 text-center text-xs text-fg-subtle">
          By continuing, you agree to our{' '}
          <Link to="/terms" className="underline">
            Terms of Service
          </Link>{' '}
          and{' '}
          <Link to="/privacy" className="underline">
            Privacy Policy
          </Link>
        </p>
      </div>
    </main>
  );
}

function Field(props: {
  label: string;
  type: string;
  autoComplete: string;
  value: string;
  error?: string;
  onChange(value: string): void;
}) {
  const id = `auth-${props.label.toLowerCase().replace(/\s+/g, '-')}`;
  return (
    <div className="flex flex-col gap-1">
      <label htmlFor={id} className="text-sm text-fg-muted">
        {props.label}
      </label>
      <input
        id={id}
        type={props.type}
        autoComplete={props.autoComplete}
        value={props.value}
        aria-invalid={props.error ? true : undefined}
        aria-describedby={props.error ? `${id}-error` : undefined}
        onChange={(event) => props.onChange(event.target.value)}
        className="h-9 rounded border border-line-strong bg-canvas px-2 text-sm aria-[invalid]:border-danger"
      />
      {props.error && (
        <p id={`${id}-error`} className="text-xs text-danger-text">
          {props.error}
        </p>
      )}
    </div>
  );
}
