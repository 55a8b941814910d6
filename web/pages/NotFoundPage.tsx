import { Link } from 'react-router';

export default function NotFoundPage() {
  return (
    <main id="main-content" className="flex min-h-screen flex-col items-center justify-center gap-3 p-8 text-center">
      <title>Page Not Found</title>
      <meta name="robots" content="noindex" />
      <p className="text-5xl font-bold text-neutral-600">404</p>
      <h1 className="text-xl font-semibold">Page not found.</h1>
      <p className="text-neutral-400">The page you're looking for doesn't exist or has been moved.</p>
      <div className="mt-2 flex gap-2">
        <Link to="/" className="rounded bg-sky-600 px-3 py-1.5 text-sm text-white hover:bg-sky-500">
          Back to home
        </Link>
        <Link to="/auth" className="rounded bg-neutral-800 px-3 py-1.5 text-sm hover:bg-neutral-700">
          Sign in
        </Link>
      </div>
    </main>
  );
}
