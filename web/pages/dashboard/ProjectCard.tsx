import { Link } from 'react-router';
import type { ProjectSummary } from '../../services/backend/projects';
import { classes } from '../../ui/classes';
import { formatClock } from '../../ui/clock';
import { IconButton } from '../../ui/IconButton';
import {
  DeleteIcon,
  DuplicateIcon,
  ExportIcon,
  EditIcon,
  LinkIcon,
  MoreIcon,
  ProjectIcon,
  ShareIcon,
  WaveformIcon,
} from '../../ui/icons';
import { Menu, MenuItem, MenuSeparator } from '../../ui/Menu';

export type ListedSummary = ProjectSummary & { seconds: number };

const updated = (iso: string) =>
  new Date(iso).toLocaleDateString('en-US', { month: 'short', day: 'numeric', year: 'numeric' });

export const studioAddress = (id: string) => `/studio?project=${encodeURIComponent(id)}`;

/** One project: open, share, and the menu of what else can be done with it. */
export function ProjectCard({
  project,
  view,
  onOpen,
  onDuplicate,
  onShare,
  onDelete,
  onPrefetch,
}: {
  project: ListedSummary;
  view: 'grid' | 'list';
  onOpen: () => void;
  onDuplicate: () => void;
  onShare: () => void;
  onDelete: () => void;
  onPrefetch: () => void;
}) {
  const tags = project.tags.slice(0, 3);
  const more = project.tags.length - tags.length;
  const facts = [project.key, `${Math.round(project.bpm)} BPM`, formatClock(project.seconds), `v${project.version}`];
  const menu = (
    <Menu
      align="end"
      label={`${project.name} actions`}
      trigger={<IconButton icon={MoreIcon} label={`More for ${project.name}`} />}
    >
      <MenuItem icon={ProjectIcon} onSelect={onOpen}>
        Open Project
      </MenuItem>
      <MenuItem icon={DuplicateIcon} onSelect={onDuplicate}>
        Duplicate
      </MenuItem>
      <MenuItem icon={ShareIcon} onSelect={onShare}>
        Share
      </MenuItem>
      <MenuItem icon={ExportIcon} disabled>
        Export
      </MenuItem>
      <MenuItem icon={EditIcon} disabled>
        Rename
      </MenuItem>
      <MenuSeparator />
      <MenuItem icon={DeleteIcon} className="text-danger-text" onSelect={onDelete}>
        Delete
      </MenuItem>
    </Menu>
  );
  const name = (
    <Link
      to={studioAddress(project.id)}
      className="truncate text-sm font-semibold hover:underline"
      onMouseEnter={onPrefetch}
      onFocus={onPrefetch}
    >
      {project.name}
    </Link>
  );
  const tagList = (
    <ul aria-label="Tags" className="flex flex-wrap gap-1">
      {tags.map((tag) => (
        <li key={tag} className="rounded bg-raised px-1.5 py-0.5 text-2xs text-fg-muted">
          #{tag}
        </li>
      ))}
      {more > 0 && <li className="px-1 py-0.5 text-2xs text-fg-subtle">+{more}</li>}
    </ul>
  );
  const share = <IconButton icon={LinkIcon} label={`Copy link to ${project.name}`} onClick={onShare} />;

  if (view === 'list') {
    return (
      <li
        aria-label={project.name}
        className="grid grid-cols-[minmax(0,2fr)_minmax(0,1fr)_auto_auto_auto] items-center gap-4 border-b border-line px-2 py-2 hover:bg-hover"
      >
        <div className="flex min-w-0 flex-col">
          {name}
          <span className="truncate text-xs text-fg-muted">{project.description ?? ''}</span>
        </div>
        {tagList}
        <span className="text-xs text-fg-muted tabular-nums">{facts.join(' · ')}</span>
        <span className="text-xs text-fg-subtle">
          {project.trackCount} tracks · Updated {updated(project.updated_at)}
        </span>
        <div className="flex">
          {share}
          {menu}
        </div>
      </li>
    );
  }
  return (
    <li
      aria-label={project.name}
      className="flex flex-col overflow-hidden rounded-lg border border-line bg-panel hover:border-line-strong"
    >
      <button
        type="button"
        tabIndex={-1}
        aria-hidden="true"
        onClick={onOpen}
        onMouseEnter={onPrefetch}
        className={classes(
          'flex h-24 items-center justify-center bg-raised text-fg-subtle',
          project.thumbnail_url && 'p-0',
        )}
      >
        {project.thumbnail_url ? (
          <img src={project.thumbnail_url} alt="" className="size-full object-cover" />
        ) : (
          <span className="flex flex-col items-center gap-1 text-2xs">
            <WaveformIcon aria-hidden className="size-6" />
            No preview
          </span>
        )}
      </button>
      <div className="flex flex-1 flex-col gap-1.5 p-3">
        <div className="flex items-start gap-1">
          <div className="flex min-w-0 flex-1 flex-col">
            {name}
            <p className="line-clamp-2 min-h-8 text-xs text-fg-muted">{project.description ?? ''}</p>
          </div>
          {share}
          {menu}
        </div>
        {tagList}
        <div className="mt-auto flex justify-between text-2xs text-fg-subtle tabular-nums">
          <span>{facts.join(' · ')}</span>
          <span>{project.trackCount} tracks</span>
        </div>
        <div className="text-2xs text-fg-subtle">Updated {updated(project.updated_at)}</div>
      </div>
    </li>
  );
}
