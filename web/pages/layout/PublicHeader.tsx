import { Link } from 'react-router';
import { buttonClasses } from '../../ui/Button';
import { BackIcon } from '../../ui/icons';
import { Wordmark } from '../../ui/Wordmark';

/** The top bar of pages open without sign-in: the mark leads home, `back` to where one came from. */
export function PublicHeader({ back }: { back: { to: string; label: string } }) {
  return (
    <header className="flex h-12 items-center gap-4 border-b border-line bg-panel px-4">
      <Link to="/" aria-label="Quorvale home" className="rounded-md">
        <Wordmark />
      </Link>
      <Link to={back.to} className={buttonClasses('ghost', 'sm', 'ml-auto')}>
        <BackIcon aria-hidden />
        {back.label}
      </Link>
    </header>
  );
}
