import { PageLayout } from './layout/PageLayout';

/** A page whose content is still to come: its title, inside the signed-in layout. */
export function PlaceholderPage({ title }: { title: string }) {
  return (
    <PageLayout title={title}>
      <title>{`${title} · Quorvale`}</title>
      <p className="text-neutral-400">{title} is not available yet.</p>
    </PageLayout>
  );
}

/** An information page without sign-in, still to be written. */
export function InfoPage({ title }: { title: string }) {
  return (
    <main id="main-content" className="mx-auto max-w-3xl p-8">
      <title>{`${title} · Quorvale`}</title>
      <h1 className="text-2xl font-semibold">{title}</h1>
    </main>
  );
}
