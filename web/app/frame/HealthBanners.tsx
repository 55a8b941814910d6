import { useEffect, useState, useSyncExternalStore } from 'react';
import { Link } from 'react-router';
import { CONSENT_EVENT, CONSENT_KEY, readConsent, writeConsent } from '../../services/diagnostics/consent';
import { connectionWatch, versionWatch } from '../../services/diagnostics/page';
import { Button } from '../../ui/Button';
import { IconButton } from '../../ui/IconButton';
import { CloseIcon } from '../../ui/icons';
import { Spinner } from '../../ui/Spinner';

/** Banners float above the page, so showing one never moves what the user is working on. */
const FLOATING =
  'pointer-events-auto flex max-w-md items-center gap-3 rounded-lg border px-3 py-1.5 text-sm leading-tight shadow-lg';

/** The live-update connection, shown only while it is lost: collaborators and notifications pause. */
function ConnectionBanner() {
  const { status, retryCount } = useSyncExternalStore(connectionWatch.subscribe, connectionWatch.state);
  if (status === 'reconnecting') {
    return (
      <div role="status" className={`${FLOATING} border-line bg-raised`}>
        <Spinner className="text-accent" />
        <span className="flex flex-col">
          <span className="font-medium">Reconnecting…</span>
          <span className="text-xs text-fg-muted">retrying for {retryCount}s</span>
        </span>
      </div>
    );
  }
  if (status === 'offline') {
    return (
      <div role="status" className={`${FLOATING} border-warning-text/50 bg-raised`}>
        <span className="size-2 rounded-full bg-warning-text" aria-hidden />
        <span className="flex flex-col">
          <span className="font-medium">Live updates offline</span>
          <span className="text-xs text-fg-muted">editing still works; collaborators and notifications are paused</span>
        </span>
      </div>
    );
  }
  return null;
}

/** A newer build is on the server: offer a reload, after saving. */
function UpdateBanner() {
  const available = useSyncExternalStore(versionWatch.subscribe, versionWatch.available);
  const [dismissed, setDismissed] = useState(false);
  if (!available || dismissed) return null;
  return (
    <div role="status" className={`${FLOATING} border-accent/50 bg-raised`}>
      <span className="flex flex-col">
        <span className="font-medium">A new version of Quorvale is available</span>
        <span className="text-xs text-fg-muted">save your work first</span>
      </span>
      <Button size="sm" variant="primary" onClick={() => location.reload()}>
        Reload
      </Button>
      <IconButton icon={CloseIcon} size="sm" label="Dismiss update notice" onClick={() => setDismissed(true)} />
    </div>
  );
}

export function HealthBanners() {
  return (
    // In the middle of the pages' header bar, clear of its title, search and account buttons.
    <div className="pointer-events-none fixed inset-x-0 top-1 z-50 flex flex-col items-center gap-2 px-2">
      <ConnectionBanner />
      <UpdateBanner />
    </div>
  );
}

const CONSENT_DELAY_MS = 2_000;

/** Asks once whether usage analytics may be collected; either answer closes it for good. */
export function ConsentBanner() {
  const [open, setOpen] = useState(false);
  useEffect(() => {
    if (readConsent() !== null) return;
    const timer = setTimeout(() => setOpen(readConsent() === null), CONSENT_DELAY_MS);
    // Answered in another tab, or elsewhere in this one: the question is settled.
    const answered = () => setOpen(readConsent() === null);
    const onStorage = (event: StorageEvent) => event.key === CONSENT_KEY && answered();
    window.addEventListener(CONSENT_EVENT, answered);
    window.addEventListener('storage', onStorage);
    return () => {
      clearTimeout(timer);
      window.removeEventListener(CONSENT_EVENT, answered);
      window.removeEventListener('storage', onStorage);
    };
  }, []);
  if (!open) return null;
  const answer = (accepted: boolean) => {
    // The frame hears the answer and applies it with the signed-in user's opt-out.
    writeConsent(accepted ? 'accepted' : 'declined');
    setOpen(false);
  };
  return (
    <section
      aria-labelledby="consent-title"
      className="fixed bottom-4 left-1/2 z-50 flex w-[min(36rem,calc(100vw-2rem))] -translate-x-1/2 flex-col gap-3 rounded-lg border border-line bg-raised p-4 text-sm shadow-xl sm:flex-row sm:items-end"
    >
      <div className="flex-1">
        <h2 id="consent-title" className="font-semibold">
          We use cookies
        </h2>
        <p className="mt-1 text-fg-muted">
          We use analytics cookies to understand how you use Quorvale and to improve your experience. Read our{' '}
          <Link to="/privacy" className="text-accent-text underline">
            Privacy Policy
          </Link>{' '}
          for more details.
        </p>
      </div>
      <div className="flex shrink-0 gap-2">
        <Button onClick={() => answer(false)}>Decline</Button>
        <Button variant="primary" onClick={() => answer(true)}>
          Accept
        </Button>
      </div>
    </section>
  );
}
