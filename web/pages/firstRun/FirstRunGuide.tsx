import { useState, type ComponentType } from 'react';
import { Link } from 'react-router';
import { useAuth } from '../../services/session/AuthProvider';
import { Button, buttonClasses } from '../../ui/Button';
import { IconButton } from '../../ui/IconButton';
import { ArrangeIcon, CloseIcon, ExportIcon, GenerateIcon, MixIcon } from '../../ui/icons';
import { firstRunDue, markFirstRunDone } from './firstRun';

interface Step {
  icon: ComponentType<{ 'aria-hidden'?: boolean; className?: string }>;
  title: string;
  text: string;
  to: string;
  go: string;
}

const STEPS: Step[] = [
  {
    icon: GenerateIcon,
    title: 'Generate',
    text: 'Describe a sound or a song in plain words on the Generate page; the AI turns it into audio.',
    to: '/generate',
    go: 'Open Generate',
  },
  {
    icon: ArrangeIcon,
    title: 'Arrange',
    text: 'In the studio, add tracks, import audio and lay your clips out in the Arrangement view.',
    to: '/studio?view=arrangement',
    go: 'Open the studio',
  },
  {
    icon: MixIcon,
    title: 'Mix',
    text: 'The Mixer view balances levels and panning, and adds effects and your plug-ins.',
    to: '/studio?view=mixer',
    go: 'Open the mixer',
  },
  {
    icon: ExportIcon,
    title: 'Export',
    text: 'Save your project, then export it from the studio’s Project menu or share a listening link.',
    to: '/studio',
    go: 'Go to the studio',
  },
];

/**
 * Four steps for a new account — generate, arrange, mix, export — until finished or dismissed.
 * It floats at the bottom left of the page body (`className` places it beside the navigation),
 * clear of the header's controls and of the notices at the bottom right.
 */
export function FirstRunGuide({ className }: { className: string }) {
  const { user } = useAuth();
  const [index, setIndex] = useState(0);
  const [closed, setClosed] = useState(false);
  const [openedAtMs] = useState(Date.now);
  if (!user || closed || !firstRunDue(user, localStorage, openedAtMs)) return null;

  const close = () => {
    markFirstRunDone(user.id, localStorage);
    setClosed(true);
  };
  const step = STEPS[index] as Step;
  const last = index === STEPS.length - 1;
  const Icon = step.icon;

  return (
    <aside
      aria-label="Getting started"
      className={`fixed bottom-4 z-30 flex w-80 flex-col gap-3 rounded-lg border border-line-strong bg-panel p-4 shadow-2xl ${className}`}
    >
      <div className="flex items-center gap-2">
        <span className="text-xs font-medium text-fg-subtle">
          Getting started · step {index + 1} of {STEPS.length}
        </span>
        <IconButton icon={CloseIcon} label="Dismiss guide" size="sm" className="ml-auto" onClick={close} />
      </div>
      <h2 className="flex items-center gap-2 text-base font-semibold">
        <span className="flex size-7 items-center justify-center rounded-md bg-accent-soft text-accent-text">
          <Icon aria-hidden className="size-4" />
        </span>
        {step.title}
      </h2>
      <p className="text-sm text-fg-muted">{step.text}</p>
      <Link to={step.to} className={buttonClasses('secondary', 'sm', 'self-start')}>
        {step.go}
      </Link>
      <div className="flex items-center gap-2 border-t border-line pt-3">
        <ol className="flex gap-1" aria-hidden="true">
          {STEPS.map((s, i) => (
            <li key={s.title} className={`size-1.5 rounded-full ${i === index ? 'bg-accent' : 'bg-line-strong'}`} />
          ))}
        </ol>
        {index > 0 && (
          <Button variant="ghost" size="sm" className="ml-auto" onClick={() => setIndex(index - 1)}>
            Back
          </Button>
        )}
        <Button
          variant="primary"
          size="sm"
          className={index > 0 ? '' : 'ml-auto'}
          onClick={last ? close : () => setIndex(index + 1)}
        >
          {last ? 'Finish' : 'Next'}
        </Button>
      </div>
    </aside>
  );
}
