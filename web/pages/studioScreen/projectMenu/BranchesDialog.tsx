import { useState } from 'react';
import {
  createBranch,
  deleteBranch,
  mergeBranch,
  switchBranch,
  useBranches,
} from '../../../studio/persistence/branches';
import { Button } from '../../../ui/Button';
import { ProjectDialog } from './ProjectDialog';
import { INPUT_CLASSES } from '../../../ui/TextField';

export function BranchesDialog({ open, onOpenChange }: { open: boolean; onOpenChange: (open: boolean) => void }) {
  const branches = useBranches();
  const [name, setName] = useState('');
  const [description, setDescription] = useState('');
  const [busy, setBusy] = useState(false);

  const run = async (action: () => Promise<boolean> | boolean) => {
    setBusy(true);
    try {
      return await action();
    } finally {
      setBusy(false);
    }
  };

  const create = async () => {
    if (await run(() => createBranch(name, description))) {
      setName('');
      setDescription('');
    }
  };

  return (
    <ProjectDialog
      title="Branches"
      description="Try ideas on a copy of the tracks. Branches last until you close the project."
      open={open}
      onOpenChange={onOpenChange}
    >
      <ul className="flex flex-col divide-y divide-line text-sm" aria-label="Branches">
        {branches.map((branch) => (
          <li key={branch.id} className="flex items-center gap-2 py-1.5">
            <span className="flex-1">
              {branch.name}
              {branch.isActive && <span className="ml-1 text-xs text-success-text">(active)</span>}
              <span className="block text-xs text-fg-subtle">
                {branch.tracks.length} tracks{branch.parentBranch && ` · from ${branch.parentBranch}`}
              </span>
            </span>
            {!branch.isActive && (
              <>
                <Button disabled={busy} onClick={() => void run(() => switchBranch(branch.id))}>
                  Switch
                </Button>
                <Button disabled={busy} onClick={() => void run(() => mergeBranch(branch.id))}>
                  Merge
                </Button>
                <Button disabled={busy} variant="ghost" onClick={() => deleteBranch(branch.id)}>
                  Delete
                </Button>
              </>
            )}
          </li>
        ))}
      </ul>
      <form
        className="mt-4 flex flex-col gap-2"
        onSubmit={(event) => {
          event.preventDefault();
          void create();
        }}
      >
        <input
          aria-label="Branch name"
          placeholder="Branch name"
          className={INPUT_CLASSES}
          value={name}
          onChange={(e) => setName(e.target.value)}
        />
        <input
          aria-label="Branch description"
          placeholder="Description (optional)"
          className={INPUT_CLASSES}
          value={description}
          onChange={(e) => setDescription(e.target.value)}
        />
        <Button type="submit" variant="primary" className="self-end" disabled={busy || !name.trim()}>
          Create branch
        </Button>
      </form>
    </ProjectDialog>
  );
}
