import { useEffect, useRef, useState } from 'react';
import { postToEndpoint, readHandoff, scrubAddress, type Handoff } from '../../services/native/desktopHandoff';

const TEXTS: Record<Handoff['kind'], { title: string; body?: string }> = {
  'not-for-browser': {
    title: 'Sign-in could not be completed',
    body: 'This page is only used by the Quorvale desktop app.',
  },
  'no-session': { title: 'The sign-in did not return a session.' },
  forward: {
    title: 'Returning you to Quorvale',
    body: 'Handing your session to the desktop app. You can close this tab.',
  },
};

export function DesktopHandoffPage() {
  // Read once, before the address is scrubbed.
  const [handoff] = useState(() => readHandoff(location.search, location.hash));
  const handedOff = useRef(false);

  useEffect(() => {
    scrubAddress();
    if (handedOff.current) return;
    handedOff.current = true;
    if (handoff.kind === 'forward') postToEndpoint(handoff.endpoint, handoff.params);
  }, [handoff]);

  const text = TEXTS[handoff.kind];
  return (
    <main className="flex min-h-screen flex-col items-center justify-center gap-2 p-8 text-center">
      <h1 className="text-xl font-semibold">{text.title}</h1>
      {text.body && <p className="text-fg-muted">{text.body}</p>}
    </main>
  );
}
