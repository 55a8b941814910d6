import { Link } from 'react-router';
import { useStoredFlag, type StoredFlag } from '../../services/browserStorage/storedFlag';
import { buttonClasses } from '../../ui/Button';
import { IconButton } from '../../ui/IconButton';
import { CloseIcon } from '../../ui/icons';

const STEPS = [
  {
    title: 'Generate',
    text: 'Describe a sound or song in plain English. Our AI turns it into audio in seconds.',
    action: 'Try generating',
    to: '/generate',
  },
  {
    title: 'Edit',
    text: 'Open the studio to arrange clips, layer tracks, and apply effects on a real timeline.',
    action: 'Open studio',
    to: '/studio',
  },
  {
    title: 'Export',
    text: 'Render to WAV, MP3, FLAC, or share a public link — straight from the studio.',
    action: 'Learn how',
    to: '/studio',
  },
];

/** Stored as "true" once closed. */
const GUIDE_DISMISSED: StoredFlag = {
  key: 'qv-new-user-guide-dismissed',
  event: 'quorvale:new-user-guide',
  on: 'true',
};

/** "Get started in 3 steps", for a user without projects until they close it. */
export function GettingStartedGuide() {
  const [dismissed, setDismissed] = useStoredFlag(GUIDE_DISMISSED);
  if (dismissed) return null;
  return (
    <section aria-labelledby="get-started" className="relative rounded-lg border border-line bg-panel p-5">
      <IconButton
        icon={CloseIcon}
        label="Dismiss guide"
        className="absolute top-3 right-3"
        onClick={() => setDismissed(true)}
      />
      <h2 id="get-started" className="text-base font-semibold">
        Get started in 3 steps
      </h2>
      <p className="text-sm text-fg-muted">From idea to finished track — here's the Quorvale workflow.</p>
      <ol className="mt-4 grid grid-cols-3 gap-3">
        {STEPS.map((step, i) => (
          <li key={step.title} className="flex flex-col gap-2 rounded-md border border-line bg-raised p-3">
            <span className="flex items-center gap-2 text-sm font-semibold">
              <span className="flex size-5 items-center justify-center rounded-full bg-accent text-2xs text-accent-fg">
                {i + 1}
              </span>
              {step.title}
            </span>
            <p className="flex-1 text-xs text-fg-muted">{step.text}</p>
            <Link to={step.to} className={buttonClasses('secondary', 'sm', 'self-start')}>
              {step.action}
            </Link>
          </li>
        ))}
      </ol>
    </section>
  );
}
