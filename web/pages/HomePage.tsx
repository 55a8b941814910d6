import { Link } from 'react-router';

export function HomePage() {
  return (
    <main className="mx-auto flex min-h-screen max-w-3xl flex-col gap-4 p-8">
      <h1 className="text-2xl font-semibold">Quorvale AI Studio</h1>
      <nav aria-label="Main">
        <Link className="text-sky-400 underline" to="/settings/plugins">
          Plugin settings
        </Link>
      </nav>
    </main>
  );
}
