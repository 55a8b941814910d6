import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { projectIdOf, studioStore, useStudio } from '../../../studio/store/studioStore';
import { isUnsavedProjectId } from '../../../studio/model/factories';
import {
  HISTORY_EMPTY,
  listVersions,
  revertToVersion,
  saveVersionSnapshot,
  type VersionEntry,
} from '../../../studio/persistence/versions';
import { Button } from '../../../ui/Button';
import { showNotice } from '../../../ui/notices';
import { Spinner } from '../../../ui/Spinner';
import { ProjectDialog } from './ProjectDialog';
import { classes } from '../../../ui/classes';
import { INPUT_CLASSES } from '../../../ui/TextField';

export function VersionHistoryDialog({ open, onOpenChange }: { open: boolean; onOpenChange: (open: boolean) => void }) {
  const projectId = useStudio(projectIdOf);
  const name = useStudio((s) => s.project.name);
  const [snapshotName, setSnapshotName] = useState('');
  const cache = useQueryClient();
  const historyKey = ['project-versions', projectId];
  // Read again at every opening: saves, branches and other windows add snapshots meanwhile.
  const history = useQuery({
    queryKey: historyKey,
    queryFn: () => listVersions(projectId),
    enabled: open,
    staleTime: 0,
  });
  const listing = history.data;

  const saveSnapshot = async () => {
    const id = await saveVersionSnapshot(snapshotName.trim(), '', studioStore.getState().project.tracks, false);
    if (id) {
      setSnapshotName('');
      void cache.invalidateQueries({ queryKey: historyKey });
    } else {
      showNotice({ kind: 'error', title: "Couldn't save this version" });
    }
  };

  const revert = async (entry: VersionEntry) => {
    if (await revertToVersion(entry)) onOpenChange(false);
  };

  const unsaved = isUnsavedProjectId(projectId);
  return (
    <ProjectDialog
      title="Version history"
      description={unsaved ? 'Save the project to keep versions of it.' : 'Snapshots of this project’s tracks.'}
      open={open}
      onOpenChange={onOpenChange}
    >
      {!unsaved && (
        <form
          className="mb-3 flex gap-2"
          onSubmit={(event) => {
            event.preventDefault();
            void saveSnapshot();
          }}
        >
          <input
            aria-label="Version name"
            placeholder="Version name"
            className={classes(INPUT_CLASSES, 'flex-1')}
            value={snapshotName}
            onChange={(e) => setSnapshotName(e.target.value)}
          />
          <Button type="submit">Save version</Button>
        </form>
      )}
      <ul className="flex flex-col divide-y divide-line text-sm" aria-label="Versions">
        <li className="py-1.5 font-medium">{name} (current)</li>
        {!listing && (
          <li className="flex items-center gap-2 py-1.5 text-fg-muted">
            <Spinner /> Loading…
          </li>
        )}
        {listing?.ok === false && (
          <li role="alert" className="py-1.5 text-danger-text">
            {listing.error}
          </li>
        )}
        {listing?.ok && listing.entries.length === 0 && <li className="py-1.5 text-fg-muted">{HISTORY_EMPTY}</li>}
        {listing?.ok &&
          listing.entries.map((entry) => (
            <li key={entry.id} className="flex items-center gap-2 py-1.5">
              <span className="flex-1">
                v{entry.versionNumber} · {entry.name}
                {entry.isAutoSave && <span className="ml-1 text-xs text-fg-subtle">(auto)</span>}
                <span className="block text-xs text-fg-subtle">{new Date(entry.createdAt).toLocaleString()}</span>
              </span>
              <Button onClick={() => void revert(entry)} aria-label={`Revert to v${entry.versionNumber}`}>
                Revert
              </Button>
            </li>
          ))}
      </ul>
    </ProjectDialog>
  );
}
