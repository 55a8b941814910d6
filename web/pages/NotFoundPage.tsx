import { Link } from 'react-router';

export default function NotFoundPage() {
  return (
    <main id="main-content" className="flex min-h-screen flex-col items-center justify-center gap-3 p-8 text-center">
      <title>Page Not Found</title>
      <meta name="robots" content="noindex" />
      <p className="text-5xl font-bold text-fg-subtle">404</p>
      <h1 className="text-xl font-semibold">Page not found.</h1>
      <p className="text-fg-muted">The page you're looking for doesn't exist or has been moved.</p>
      <div className="mt-2 flex gap-2">
        <Link to="/" className="rounded bg-accent px-3 py-1.5 text-sm text-white hover:bg-accent-hover">
          Back to home
        </Link>
        <Link to="/auth" className="rounded bg-raised px-3 py-1.5 text-sm hover:bg-hover">
          Sign in
        </Link>
      </div>
    </main>
  );
}
