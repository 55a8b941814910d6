import { Command } from 'cmdk';
import { useEffect, useState } from 'react';
import { useNavigate } from 'react-router';
import { isTextEntry } from '../../services/shortcuts/keyTarget';
import { ProjectBadge } from '../../ui/ProjectBadge';
import { recentProjects, useRecentList } from '../../services/browserStorage/recentList';

function changedText(updatedAt: string | undefined): string {
  const date = updatedAt ? new Date(updatedAt) : undefined;
  return date && !Number.isNaN(date.getTime()) ? date.toLocaleDateString() : '';
}

/** Ctrl or Cmd with Shift and P: jump to a recently opened project. */
export function ProjectSwitcher() {
  const [open, setOpen] = useState(false);
  const projects = useRecentList(recentProjects);
  const navigate = useNavigate();

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (!(event.ctrlKey || event.metaKey) || !event.shiftKey || event.key.toLowerCase() !== 'p') return;
      if (isTextEntry(event.target instanceof Element ? event.target : document.activeElement)) return;
      event.preventDefault();
      setOpen((current) => !current);
    };
    document.addEventListener('keydown', onKeyDown);
    return () => document.removeEventListener('keydown', onKeyDown);
  }, []);

  const go = (path: string) => {
    setOpen(false);
    void navigate(path);
  };

  return (
    <Command.Dialog
      open={open}
      onOpenChange={setOpen}
      label="Switch to project…"
      overlayClassName="fixed inset-0 z-50 bg-black/50"
      contentClassName="fixed top-[15vh] left-1/2 z-50 w-[min(32rem,92vw)] -translate-x-1/2 overflow-hidden rounded-lg border border-neutral-700 bg-neutral-900 text-neutral-100 shadow-2xl"
    >
      <Command.Input
        placeholder="Switch to project…"
        className="h-11 w-full border-b border-neutral-800 bg-transparent px-4 text-sm outline-none placeholder:text-neutral-500"
      />
      <Command.List className="max-h-[50vh] overflow-y-auto p-2">
        <Command.Group
          heading="Recent projects"
          className="[&_[cmdk-group-heading]]:px-2 [&_[cmdk-group-heading]]:text-xs [&_[cmdk-group-heading]]:text-neutral-500"
        >
          {projects.length === 0 && <p className="px-2 py-1.5 text-sm text-neutral-400">No recent projects.</p>}
          {projects.map((project) => (
            <Command.Item
              key={project.id}
              value={`project:${project.id}`}
              keywords={[project.name]}
              onSelect={() => go(`/studio?project=${encodeURIComponent(project.id)}`)}
              className="flex cursor-pointer items-center gap-2 rounded px-2 py-1.5 text-sm data-[selected=true]:bg-neutral-800"
            >
              <ProjectBadge project={project} />
              <span className="flex-1 truncate">{project.name}</span>
              <span className="text-xs text-neutral-500">{changedText(project.updatedAt)}</span>
            </Command.Item>
          ))}
        </Command.Group>
        <Command.Group>
          <Command.Item
            onSelect={() => go('/dashboard')}
            className="rounded px-2 py-1.5 text-sm data-[selected=true]:bg-neutral-800"
          >
            All projects
          </Command.Item>
          <Command.Item
            onSelect={() => go('/dashboard?new=1')}
            className="rounded px-2 py-1.5 text-sm data-[selected=true]:bg-neutral-800"
          >
            New project
          </Command.Item>
        </Command.Group>
      </Command.List>
    </Command.Dialog>
  );
}
