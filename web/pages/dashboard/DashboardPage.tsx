import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useMemo, useState } from 'react';
import { useNavigate } from 'react-router';
import { countGenerations } from '../../services/backend/generations';
import { deleteProject, listOwnProjects } from '../../services/backend/projects';
import { shareLink } from '../../services/library/shareLinks';
import { useAuth } from '../../services/session/AuthProvider';
import { duplicateProjectRow } from '../../studio/persistence/projectRows';
import { readStoredDuration } from '../../studio/storedForm/storedForm';
import { Button } from '../../ui/Button';
import { classes } from '../../ui/classes';
import { showConfirm } from '../../ui/dialogs/dialogQueue';
import { EmptyState } from '../../ui/EmptyState';
import { IconButton } from '../../ui/IconButton';
import { AddIcon, GridIcon, ListIcon, SearchIcon, SortIcon, StudioIcon, WarningIcon } from '../../ui/icons';
import { showNotice } from '../../ui/notices';
import { SearchField } from '../../ui/SearchField';
import { Select } from '../../ui/Select';
import { Skeleton } from '../../ui/Skeleton';
import { PageLayout } from '../layout/PageLayout';
import { copyLink } from '../sounds/copyLink';
import { reasonOf } from '../sounds/soundActions';
import { ActivitySections } from './ActivitySections';
import {
  SORT_LABELS,
  filterProjects,
  offeredTags,
  sortProjects,
  totalMinutes,
  type ProjectSortKey,
  type SortDirection,
} from './dashboardRules';
import { GettingStartedGuide } from './GettingStartedGuide';
import { NewProjectDialog } from './NewProjectDialog';
import { ProjectCard, studioAddress, type ListedSummary } from './ProjectCard';

let studioPrefetched = false;
/** Loads the studio page's code in the background the first time a project is pointed at. */
function prefetchStudio() {
  if (studioPrefetched) return;
  studioPrefetched = true;
  void import('../studioScreen/StudioPage');
}

function Counter({ label, value }: { label: string; value: string | number }) {
  return (
    <div className="flex flex-col rounded-lg border border-line bg-panel px-4 py-3">
      <span className="text-2xs font-semibold tracking-wider text-fg-subtle uppercase">{label}</span>
      <span className="text-2xl font-semibold tabular-nums" data-testid={`counter-${label}`}>
        {value}
      </span>
    </div>
  );
}

function useProjects(userId: string) {
  return useQuery({
    queryKey: ['projects', 'own', userId],
    queryFn: async (): Promise<ListedSummary[]> =>
      (await listOwnProjects(userId)).map((p) => ({ ...p, seconds: readStoredDuration(p.duration) })),
  });
}

function ProjectSection({ userId, onCreate }: { userId: string; onCreate: () => void }) {
  const navigate = useNavigate();
  const queries = useQueryClient();
  const projects = useProjects(userId);
  const generations = useQuery({
    queryKey: ['sounds', 'generations', 'count', userId],
    queryFn: () =>
      countGenerations(userId).catch((error: unknown) => {
        console.warn('Could not count generations', error);
        return 0;
      }),
  });
  const [search, setSearch] = useState('');
  const [tags, setTags] = useState<string[]>([]);
  const [sortKey, setSortKey] = useState<ProjectSortKey>('updated_at');
  const [direction, setDirection] = useState<SortDirection>('desc');
  const [view, setView] = useState<'grid' | 'list'>('grid');
  const refresh = () => void queries.invalidateQueries({ queryKey: ['projects'] });

  const duplicate = useMutation({
    mutationFn: (id: string) => duplicateProjectRow(id),
    onSuccess: (outcome) => {
      if (outcome.ok) showNotice({ kind: 'success', title: 'Project duplicated!' });
      else showNotice({ kind: 'error', title: 'Failed to duplicate project', description: outcome.reason });
    },
    onError: (error) =>
      showNotice({ kind: 'error', title: 'Failed to duplicate project', description: reasonOf(error, '') }),
    onSettled: refresh,
  });

  const remove = async (project: ListedSummary) => {
    const confirmed = await showConfirm({
      title: 'Delete Project',
      description: `Are you sure you want to delete "${project.name}"? This action cannot be undone.`,
      confirmText: 'Delete',
      cancelText: 'Cancel',
      destructive: true,
    });
    if (!confirmed) return;
    try {
      await deleteProject(project.id);
      showNotice({ kind: 'success', title: 'Project deleted successfully!' });
    } catch (error) {
      showNotice({ kind: 'error', title: 'Failed to delete project', description: reasonOf(error, '') });
    }
    refresh();
  };

  const all = useMemo(() => projects.data ?? [], [projects.data]);
  const shown = useMemo(
    () => sortProjects(filterProjects(all, search, tags), sortKey, direction),
    [all, search, tags, sortKey, direction],
  );
  const offered = useMemo(() => offeredTags(all), [all]);
  const filtering = search.trim() !== '' || tags.length > 0;
  const clear = () => {
    setSearch('');
    setTags([]);
  };

  const counters = (
    <div className="grid grid-cols-4 gap-3">
      <Counter label="Projects" value={all.length} />
      <Counter label="Total Duration" value={totalMinutes(all)} />
      <Counter label="Total Tracks" value={all.reduce((sum, p) => sum + p.trackCount, 0)} />
      <Counter label="Generations" value={generations.data ?? 0} />
    </div>
  );

  let list;
  if (projects.isPending) {
    list = (
      <ul aria-label="Loading projects" className="grid grid-cols-[repeat(auto-fill,minmax(15rem,1fr))] gap-3">
        {Array.from({ length: 8 }, (_, i) => (
          <li key={i}>
            <Skeleton className="h-52" />
          </li>
        ))}
      </ul>
    );
  } else if (projects.isError) {
    list = (
      <EmptyState
        icon={WarningIcon}
        title="Failed to load projects"
        actions={<Button onClick={() => void projects.refetch()}>Try Again</Button>}
      />
    );
  } else if (all.length === 0) {
    list = (
      <div className="flex flex-col gap-4">
        <GettingStartedGuide />
        <EmptyState
          icon={StudioIcon}
          title="Your studio awaits"
          description="Create a project to start arranging, mixing, and generating audio with AI."
          className="rounded-lg border border-dashed border-line-strong"
          actions={
            <Button variant="primary" size="lg" onClick={onCreate}>
              <AddIcon aria-hidden />
              Create your first project
            </Button>
          }
        />
      </div>
    );
  } else if (shown.length === 0) {
    list = (
      <EmptyState
        icon={SearchIcon}
        title="No matching projects"
        description="Try adjusting your search or filters"
        actions={<Button onClick={clear}>Clear filters</Button>}
      />
    );
  } else {
    list = (
      <ul
        aria-label="Projects"
        className={
          view === 'grid'
            ? 'grid grid-cols-[repeat(auto-fill,minmax(15rem,1fr))] gap-3'
            : 'flex flex-col rounded-lg border border-line bg-panel'
        }
      >
        {shown.map((project) => (
          <ProjectCard
            key={project.id}
            project={project}
            view={view}
            onOpen={() => void navigate(studioAddress(project.id))}
            onDuplicate={() => duplicate.mutate(project.id)}
            onShare={() => void copyLink(shareLink('project', project.id), project.name)}
            onDelete={() => void remove(project)}
            onPrefetch={prefetchStudio}
          />
        ))}
      </ul>
    );
  }

  return (
    <>
      {counters}
      <section aria-labelledby="projects-heading" className="flex flex-col gap-3">
        <div className="flex flex-wrap items-end gap-2">
          <h2 id="projects-heading" className="mr-auto text-base font-semibold">
            Projects
          </h2>
          <SearchField
            label="Search projects"
            placeholder="Search projects"
            value={search}
            onChange={setSearch}
            className="w-64"
          />
          <Select
            label="Sort by"
            value={sortKey}
            options={Object.entries(SORT_LABELS).map(([value, label]) => ({ value, label }))}
            onValueChange={(value) => setSortKey(value as ProjectSortKey)}
            className="w-40"
          />
          <IconButton
            icon={SortIcon}
            label={direction === 'desc' ? 'Descending — switch to ascending' : 'Ascending — switch to descending'}
            onClick={() => setDirection(direction === 'desc' ? 'asc' : 'desc')}
          />
          <IconButton icon={GridIcon} label="Grid view" pressed={view === 'grid'} onClick={() => setView('grid')} />
          <IconButton icon={ListIcon} label="List view" pressed={view === 'list'} onClick={() => setView('list')} />
        </div>
        {offered.length > 0 && (
          <div role="group" aria-label="Filter by tag" className="flex flex-wrap items-center gap-1">
            {offered.map((tag) => (
              <button
                key={tag}
                type="button"
                aria-pressed={tags.includes(tag)}
                onClick={() => setTags(tags.includes(tag) ? tags.filter((t) => t !== tag) : [...tags, tag])}
                className={classes(
                  'rounded-full border px-2 py-0.5 text-xs',
                  tags.includes(tag)
                    ? 'border-accent bg-accent-soft text-fg'
                    : 'border-line text-fg-muted hover:bg-hover',
                )}
              >
                #{tag}
              </button>
            ))}
            {filtering && (
              <Button variant="ghost" size="sm" onClick={clear}>
                Clear filters
              </Button>
            )}
          </div>
        )}
        {list}
      </section>
    </>
  );
}

/** "/dashboard": the signed-in home — what was played and generated lately, and the projects. */
export function DashboardPage() {
  const { user } = useAuth();
  const navigate = useNavigate();
  const [creating, setCreating] = useState(false);
  return (
    <PageLayout
      title="Dashboard"
      actions={
        <Button variant="primary" onClick={() => setCreating(true)}>
          <AddIcon aria-hidden />
          New Project
        </Button>
      }
    >
      <title>Dashboard · Quorvale</title>
      <div className="mx-auto flex max-w-6xl flex-col gap-6">
        <div>
          <p className="text-2xs font-semibold tracking-wider text-fg-subtle uppercase">Your Studio</p>
          <h2 className="text-xl font-semibold">Welcome to Quorvale</h2>
          <p className="text-sm text-fg-muted">Create, manage, and explore your audio projects</p>
        </div>
        {user && <ActivitySections userId={user.id} />}
        {user && <ProjectSection userId={user.id} onCreate={() => setCreating(true)} />}
      </div>
      <NewProjectDialog
        open={creating}
        onOpenChange={setCreating}
        onCreated={(id) => void navigate(studioAddress(id))}
      />
    </PageLayout>
  );
}
