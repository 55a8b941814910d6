import { useEffect, useRef, useState, type FormEvent } from 'react';
import { Link, useNavigate } from 'react-router';
import { useAuth } from '../../services/session/AuthProvider';
import { Button } from '../../ui/Button';
import { showNotice } from '../../ui/notices';
import { Spinner } from '../../ui/Spinner';
import { adoptTokens, updatePassword, verifyToken } from '../../services/backend/accounts';
import { invalidResetText, MIN_PASSWORD_LENGTH, readResetLink } from './authRules';

const REDIRECT_DELAY_MS = 2000;

type LinkState = { kind: 'checking' } | { kind: 'valid' } | { kind: 'invalid'; text?: string };

export function ResetPasswordPage() {
  const navigate = useNavigate();
  const { onSessionEvent } = useAuth();
  const [link, setLink] = useState<LinkState>({ kind: 'checking' });
  const [password, setPassword] = useState('');
  const [confirm, setConfirm] = useState('');
  const [message, setMessage] = useState<{ type: 'error' | 'success'; text: string } | null>(null);
  const [busy, setBusy] = useState(false);
  const started = useRef(false);

  useEffect(
    () => onSessionEvent((event) => event === 'PASSWORD_RECOVERY' && setLink({ kind: 'valid' })),
    [onSessionEvent],
  );

  useEffect(() => {
    // The recovery token works once, even when effects run twice in development.
    if (started.current) return;
    started.current = true;
    const read = readResetLink(location.search, location.hash);
    const fragment = new URLSearchParams(location.hash.replace(/^#/, ''));
    history.replaceState(history.state, '', '/reset-password');
    const decide = async (): Promise<LinkState> => {
      if (read.kind === 'invalid') return { kind: 'invalid', text: read.text };
      if (read.kind === 'verify') {
        const { error } = await verifyToken(read.tokenHash, 'recovery');
        return error ? { kind: 'invalid', text: error } : { kind: 'valid' };
      }
      if (read.kind === 'valid') {
        const accessToken = fragment.get('access_token');
        const refreshToken = fragment.get('refresh_token');
        if (accessToken && refreshToken) {
          const { error } = await adoptTokens(accessToken, refreshToken);
          if (error) return { kind: 'invalid', text: error };
        }
        return { kind: 'valid' };
      }
      return { kind: 'invalid' };
    };
    void decide().then((next) => setLink((current) => (current.kind === 'valid' ? current : next)));
  }, []);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (password.length < MIN_PASSWORD_LENGTH)
      return setMessage({ type: 'error', text: 'Password must be at least 6 characters.' });
    if (password !== confirm) return setMessage({ type: 'error', text: 'Passwords do not match.' });
    setBusy(true);
    setMessage(null);
    try {
      const { error } = await updatePassword(password);
      if (error) {
        setMessage({ type: 'error', text: error });
        return;
      }
      setMessage({ type: 'success', text: 'Password updated successfully! Redirecting...' });
      showNotice({ kind: 'success', title: 'Password has been reset!' });
      setTimeout(() => void navigate('/dashboard'), REDIRECT_DELAY_MS);
    } catch {
      setMessage({ type: 'error', text: 'An unexpected error occurred.' });
    } finally {
      setBusy(false);
    }
  };

  return (
    <main id="main-content" className="flex min-h-screen flex-col items-center justify-center p-6">
      <title>Reset Password</title>
      <meta name="robots" content="noindex" />
      <div className="w-full max-w-sm rounded-lg border border-line bg-panel p-6 shadow-xl">
        {link.kind === 'checking' && (
          <div className="flex justify-center" role="status" aria-label="Checking the reset link">
            <Spinner className="size-6" />
          </div>
        )}
        {link.kind === 'invalid' && (
          <>
            <h1 className="text-xl font-semibold">Invalid Reset Link</h1>
            <p className="mt-2 text-sm text-fg-muted">{invalidResetText(link.text)}</p>
            <Link
              to="/auth"
              className="mt-4 inline-block rounded bg-accent px-3 py-1.5 text-sm text-white hover:bg-accent-hover"
            >
              Back to Sign In
            </Link>
          </>
        )}
        {link.kind === 'valid' && (
          <form onSubmit={(event) => void submit(event)} className="flex flex-col gap-3" noValidate>
            <h1 className="text-xl font-semibold">Set New Password</h1>
            <p className="text-sm text-fg-muted">Enter your new password below.</p>
            {message && (
              <p
                role={message.type === 'error' ? 'alert' : 'status'}
                className={`rounded border px-3 py-2 text-sm ${message.type === 'error' ? 'border-red-800 bg-red-950 text-red-200' : 'border-emerald-800 bg-emerald-950 text-emerald-200'}`}
              >
                {message.text}
              </p>
            )}
            <label className="flex flex-col gap-1 text-sm text-fg-muted">
              New Password
              <input
                type="password"
                autoComplete="new-password"
                placeholder="Enter new password"
                value={password}
                onChange={(event) => setPassword(event.target.value)}
                className="h-9 rounded border border-line-strong bg-canvas px-2"
              />
            </label>
            <label className="flex flex-col gap-1 text-sm text-fg-muted">
              Confirm Password
              <input
                type="password"
                autoComplete="new-password"
                placeholder="Confirm new password"
                value={confirm}
                onChange={(event) => setConfirm(event.target.value)}
                className="h-9 rounded border border-line-strong bg-canvas px-2"
              />
            </label>
            <Button type="submit" variant="primary" className="h-9 justify-center" disabled={busy}>
              {busy ? 'Updating...' : 'Update Password'}
            </Button>
          </form>
        )}
      </div>
    </main>
  );
}
