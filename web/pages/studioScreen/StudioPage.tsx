import { PageLayout } from '../layout/PageLayout';
import { Studio } from './Studio';

/** The "/studio" route: the studio inside the signed-in frame, filling the window. */
export function StudioPage() {
  return (
    <PageLayout title="Studio" fill>
      <title>Studio · Quorvale</title>
      <Studio />
    </PageLayout>
  );
}
