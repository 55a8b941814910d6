import { PageLayout } from '../layout/PageLayout';
import { Studio } from './Studio';

/** The "/studio" route: the studio inside the signed-in frame. */
export function StudioPage() {
  return (
    <PageLayout title="Studio">
      <title>Studio · Quorvale</title>
      <Studio />
    </PageLayout>
  );
}
