import { Link } from 'react-router';
import { buttonClasses } from '../ui/Button';
import { EmptyState } from '../ui/EmptyState';
import { InfoIcon } from '../ui/icons';
import { PageLayout } from './layout/PageLayout';
import { PublicHeader } from './layout/PublicHeader';

/** A page whose content is still to come: its title and what it will hold, inside the signed-in layout. */
export function PlaceholderPage({ title, purpose }: { title: string; purpose: string }) {
  return (
    <PageLayout title={title}>
      <title>{`${title} · Quorvale`}</title>
      <EmptyState
        icon={InfoIcon}
        title="Not available yet"
        description={purpose}
        actions={
          <Link to="/studio" className={buttonClasses('secondary')}>
            Open the studio
          </Link>
        }
      />
    </PageLayout>
  );
}

/** An information page without sign-in, still to be written. */
export function InfoPage({ title, purpose }: { title: string; purpose?: string }) {
  return (
    <div className="min-h-screen bg-canvas text-fg">
      <title>{`${title} · Quorvale`}</title>
      <PublicHeader back={{ to: '/', label: 'Home' }} />
      <main id="main-content" className="mx-auto flex max-w-2xl flex-col gap-3 px-6 py-12">
        <h1 className="text-2xl font-semibold">{title}</h1>
        <p className="text-base text-fg-muted">
          {purpose ?? 'This page is still being written. Quorvale AI Studio itself is ready to try.'}
        </p>
        <div className="mt-2 flex gap-2">
          <Link to="/signup" className={buttonClasses('primary')}>
            Sign up free
          </Link>
          <Link to="/" className={buttonClasses('secondary')}>
            What Quorvale does
          </Link>
        </div>
      </main>
    </div>
  );
}
