import { useQuery } from '@tanstack/react-query';
import { showErrorWithHelp } from '../../services/diagnostics/page';
import { useState } from 'react';
import { listOwnProjects } from '../../services/backend/projects';
import { useAuth } from '../../services/session/AuthProvider';
import { addSoundsToProject, type SoundForProject } from '../../studio/persistence/projectRows';
import { Button } from '../../ui/Button';
import { Dialog } from '../../ui/Dialog';
import { showNotice } from '../../ui/notices';
import { ProjectBadge } from '../../ui/ProjectBadge';
import { Spinner } from '../../ui/Spinner';
import { classes } from '../../ui/classes';
import { reasonOf } from './soundActions';
import { soundCount } from './soundRules';

/** Chooses one of the user's projects and adds the sounds to it as audio tracks. */
export function AddToProjectDialog({ sounds, onClose }: { sounds: SoundForProject[]; onClose: () => void }) {
  const { user } = useAuth();
  const projects = useQuery({
    queryKey: ['projects', 'own', user?.id],
    queryFn: () => listOwnProjects(user?.id ?? ''),
    enabled: Boolean(user),
  });
  const [chosen, setChosen] = useState<string | null>(null);
  const [adding, setAdding] = useState(false);

  const add = async () => {
    if (!chosen) return;
    setAdding(true);
    try {
      const outcome = await addSoundsToProject(chosen, sounds);
      if (outcome.ok) {
        showNotice({ kind: 'success', title: `Added ${soundCount(sounds.length)} to project` });
        onClose();
      } else {
        showErrorWithHelp('Failed to add to project', { topic: 'generic', description: outcome.reason, report: false });
      }
    } catch (error) {
      showErrorWithHelp('Failed to add to project', {
        topic: 'generic',
        error,
        description: reasonOf(error, 'Unknown error'),
      });
    } finally {
      setAdding(false);
    }
  };

  return (
    <Dialog
      open
      onOpenChange={(open) => !open && onClose()}
      title="Add to project"
      description={`Each sound becomes an audio track with its clip at the start.`}
      footer={
        <>
          <Button variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button variant="primary" disabled={!chosen || adding} onClick={() => void add()}>
            {adding ? 'Adding…' : `Add ${soundCount(sounds.length)}`}
          </Button>
        </>
      }
    >
      {projects.isPending ? (
        <Spinner />
      ) : (projects.data ?? []).length === 0 ? (
        <p className="text-fg-muted">You have no projects yet. Create one on the dashboard first.</p>
      ) : (
        <ul role="listbox" aria-label="Projects" className="flex flex-col gap-1">
          {(projects.data ?? []).map((project) => (
            <li
              key={project.id}
              role="option"
              aria-selected={chosen === project.id}
              tabIndex={0}
              onClick={() => setChosen(project.id)}
              onKeyDown={(event) => (event.key === 'Enter' || event.key === ' ') && setChosen(project.id)}
              className={classes(
                'flex cursor-default items-center gap-2 rounded-md border px-2 py-1.5',
                chosen === project.id ? 'border-accent bg-accent-soft' : 'border-transparent hover:bg-hover',
              )}
            >
              <ProjectBadge project={project} />
              <span className="truncate">{project.name}</span>
            </li>
          ))}
        </ul>
      )}
    </Dialog>
  );
}
