import { useEffect, useRef, useState } from 'react';
import { Link, useNavigate } from 'react-router';
import { showNotice } from '../../ui/notices';
import { Spinner } from '../../ui/Spinner';
import { confirmFromLink, readConfirmationLink } from './confirmation';

const REDIRECT_DELAY_MS = 2000;

export function ConfirmEmailPage() {
  const navigate = useNavigate();
  const [state, setState] = useState<'checking' | 'confirmed' | 'failed'>('checking');
  const started = useRef(false);

  useEffect(() => {
    // The link's one-time token must be used once, even when effects run twice in development.
    if (started.current) return;
    started.current = true;
    const link = readConfirmationLink(location.search, location.hash);
    // Tokens never stay in the address or the history.
    history.replaceState(history.state, '', '/auth/confirm');
    void confirmFromLink(link).then(({ error }) => {
      if (error) {
        console.warn('Email confirmation failed:', error);
        setState('failed');
        return;
      }
      setState('confirmed');
      showNotice({ kind: 'success', title: 'Email confirmed! Welcome to Quorvale.' });
      setTimeout(() => void navigate('/dashboard'), REDIRECT_DELAY_MS);
    });
  }, [navigate]);

  const texts = {
    checking: ['Confirming your email...', 'Please wait while we verify your account.'],
    confirmed: ['Email Confirmed!', 'Your account has been verified. Redirecting to dashboard...'],
    failed: [
      'Confirmation Failed',
      'The confirmation link may have expired. Please try signing in or requesting a new confirmation email.',
    ],
  }[state];

  return (
    <main id="main-content" className="flex min-h-screen flex-col items-center justify-center gap-3 p-8 text-center">
      <title>Confirm Email</title>
      <meta name="robots" content="noindex" />
      {state === 'checking' && <Spinner className="size-6" />}
      <h1 className="text-xl font-semibold">{texts[0]}</h1>
      <p className="max-w-md text-fg-muted">{texts[1]}</p>
      {state === 'failed' && (
        <Link to="/auth" className="rounded bg-accent px-3 py-1.5 text-sm text-white hover:bg-accent-hover">
          Go to Sign In
        </Link>
      )}
    </main>
  );
}
