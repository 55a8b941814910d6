import type { ComponentType } from 'react';
import { Link, Navigate } from 'react-router';
import { useAuth } from '../services/session/AuthProvider';
import { buttonClasses } from '../ui/Button';
import { ArrangeIcon, ExportIcon, GenerateIcon, MixIcon, PluginsIcon } from '../ui/icons';
import { Wordmark } from '../ui/Wordmark';
import { StudioPicture } from './home/StudioPicture';

const STEPS: { icon: ComponentType<{ 'aria-hidden'?: boolean; className?: string }>; title: string; text: string }[] = [
  {
    icon: GenerateIcon,
    title: 'Generate',
    text: 'Describe a sound or a whole song in plain words; the AI turns it into audio you can edit.',
  },
  {
    icon: ArrangeIcon,
    title: 'Arrange',
    text: 'Lay clips on audio and MIDI tracks, layer takes and shape the song on a timeline.',
  },
  {
    icon: MixIcon,
    title: 'Mix',
    text: 'Balance levels and panning, add effects and your own CLAP and VST3 plug-ins.',
  },
  {
    icon: ExportIcon,
    title: 'Export',
    text: 'Render WAV, MP3 or FLAC, or share a listening link with the people you work with.',
  },
];

const FOOTER_LINKS: [to: string, label: string][] = [
  ['/features', 'Features'],
  ['/download', 'Desktop app'],
  ['/settings/plugins', 'Plug-in settings'],
  ['/terms', 'Terms of Service'],
  ['/privacy', 'Privacy Policy'],
];

/** "/": what the studio is, for visitors; signed-in people go on to their dashboard. */
export function HomePage() {
  const { user, loading } = useAuth();
  if (!loading && user) return <Navigate to="/dashboard" replace />;

  return (
    <div className="min-h-screen bg-canvas text-fg">
      <title>Quorvale AI Studio · Make music with AI</title>
      <meta
        name="description"
        content="A music studio built around AI generation: generate, arrange, mix and export songs in your browser or on the desktop."
      />
      <header className="mx-auto flex h-16 max-w-6xl items-center justify-between px-6">
        <Wordmark />
        <nav aria-label="Account" className="flex items-center gap-2">
          <Link to="/login" className={buttonClasses('ghost')}>
            Log in
          </Link>
          <Link to="/signup" className={buttonClasses('primary')}>
            Sign up free
          </Link>
        </nav>
      </header>

      <main id="main-content" className="mx-auto flex max-w-6xl flex-col gap-16 px-6 pt-10 pb-16">
        <section className="grid items-center gap-10 lg:grid-cols-[minmax(0,1fr)_minmax(0,1.3fr)]">
          <div className="flex flex-col gap-5">
            <p className="text-sm font-semibold text-accent-text">Quorvale AI Studio</p>
            <h1 className="text-4xl leading-tight font-bold tracking-tight text-balance">
              Generate, arrange and mix music in one studio
            </h1>
            <p className="text-base text-fg-muted">
              A music production studio built around AI generation. Describe a sound or a song, then shape it on a
              timeline with tracks, effects, your own plug-ins and a mixer — in the browser or as a desktop app.
            </p>
            <div className="flex flex-wrap gap-3">
              <Link to="/signup" className={buttonClasses('primary', 'lg')}>
                Create your free account
              </Link>
              <Link to="/login" className={buttonClasses('secondary', 'lg')}>
                Log in
              </Link>
            </div>
          </div>
          <StudioPicture className="w-full rounded-xl border border-line shadow-2xl" />
        </section>

        <section aria-labelledby="home-workflow" className="flex flex-col gap-6">
          <h2 id="home-workflow" className="text-2xl font-semibold">
            From an idea to a finished track
          </h2>
          <ol className="grid gap-4 sm:grid-cols-2 lg:grid-cols-4">
            {STEPS.map(({ icon: Icon, title, text }, index) => (
              <li key={title} className="flex flex-col gap-2 rounded-lg border border-line bg-panel p-5">
                <span className="flex items-center gap-2 text-sm font-semibold">
                  <span className="flex size-8 items-center justify-center rounded-md bg-accent-soft text-accent-text">
                    <Icon aria-hidden className="size-4" />
                  </span>
                  <span>
                    {index + 1}. {title}
                  </span>
                </span>
                <p className="text-sm text-fg-muted">{text}</p>
              </li>
            ))}
          </ol>
        </section>

        <section className="flex flex-col items-start gap-4 rounded-lg border border-line bg-panel p-6 sm:flex-row sm:items-center">
          <PluginsIcon aria-hidden className="size-8 shrink-0 text-accent-text" />
          <p className="flex-1 text-sm text-fg-muted">
            On the desktop, Quorvale runs your installed CLAP and VST3 plug-ins in their own processes, so a crashing
            plug-in never takes your session with it.
          </p>
          <Link to="/signup" className={buttonClasses('secondary')}>
            Get started
          </Link>
        </section>
      </main>

      <footer className="border-t border-line">
        <nav aria-label="More" className="mx-auto flex max-w-6xl flex-wrap gap-x-6 gap-y-2 px-6 py-6 text-sm">
          {FOOTER_LINKS.map(([to, label]) => (
            <Link key={to} to={to} className="text-fg-muted hover:text-fg">
              {label}
            </Link>
          ))}
        </nav>
      </footer>
    </div>
  );
}
