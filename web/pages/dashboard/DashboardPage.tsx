import { useQuery } from '@tanstack/react-query';
import { Link } from 'react-router';
import { useAuth } from '../../services/session/AuthProvider';
import { listOwnProjects, type ProjectSummary } from '../../services/backend/projects';
import { Button, buttonClasses } from '../../ui/Button';
import { EmptyState } from '../../ui/EmptyState';
import { AddIcon, StudioIcon, WarningIcon } from '../../ui/icons';
import { ProjectBadge } from '../../ui/ProjectBadge';
import { Skeleton } from '../../ui/Skeleton';
import { PageLayout } from '../layout/PageLayout';

const edited = (iso: string) =>
  new Date(iso).toLocaleDateString(undefined, { day: 'numeric', month: 'short', year: 'numeric' });

function ProjectCard({ project }: { project: ProjectSummary }) {
  return (
    <li>
      <Link
        to={`/studio?project=${encodeURIComponent(project.id)}`}
        className="flex items-center gap-3 rounded-lg border border-line bg-panel p-3 hover:border-line-strong hover:bg-hover"
      >
        <ProjectBadge project={{ id: project.id, name: project.name }} />
        <span className="flex min-w-0 flex-col">
          <span className="truncate text-sm font-medium">{project.name}</span>
          <span className="text-xs text-fg-subtle">Edited {edited(project.updated_at)}</span>
        </span>
      </Link>
    </li>
  );
}

function Projects({ userId }: { userId: string }) {
  const projects = useQuery({ queryKey: ['projects', 'own', userId], queryFn: () => listOwnProjects(userId) });
  if (projects.isPending) {
    return (
      <ul aria-label="Loading projects" className="grid grid-cols-[repeat(auto-fill,minmax(14rem,1fr))] gap-3">
        {Array.from({ length: 8 }, (_, i) => (
          <li key={i}>
            <Skeleton className="h-16" />
          </li>
        ))}
      </ul>
    );
  }
  if (projects.isError) {
    return (
      <EmptyState
        icon={WarningIcon}
        title="Failed to load projects"
        actions={<Button onClick={() => void projects.refetch()}>Try Again</Button>}
      />
    );
  }
  if (projects.data.length === 0) {
    return (
      <EmptyState
        icon={StudioIcon}
        title="Your studio awaits"
        description="Create a project to start arranging, mixing, and generating audio with AI."
        className="rounded-lg border border-dashed border-line-strong"
        actions={
          <Link to="/studio" className={buttonClasses('primary', 'lg')}>
            <AddIcon aria-hidden />
            Create your first project
          </Link>
        }
      />
    );
  }
  return (
    <ul aria-label="Projects" className="grid grid-cols-[repeat(auto-fill,minmax(14rem,1fr))] gap-3">
      {projects.data.map((project) => (
        <ProjectCard key={project.id} project={project} />
      ))}
    </ul>
  );
}

/** "/dashboard": the signed-in home — the user's projects and the way to a new one. */
export function DashboardPage() {
  const { user } = useAuth();
  const name = user?.email?.split('@')[0];
  return (
    <PageLayout
      title="Dashboard"
      actions={
        <Link to="/studio" className={buttonClasses('primary')}>
          <AddIcon aria-hidden />
          New project
        </Link>
      }
    >
      <title>Dashboard · Quorvale</title>
      <div className="mx-auto flex max-w-6xl flex-col gap-6">
        <div>
          <h2 className="text-lg font-semibold">{name ? `Welcome, ${name}` : 'Welcome'}</h2>
          <p className="text-sm text-fg-muted">Your projects, newest first.</p>
        </div>
        {user && <Projects userId={user.id} />}
      </div>
    </PageLayout>
  );
}
