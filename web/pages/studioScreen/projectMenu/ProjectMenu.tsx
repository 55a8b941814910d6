import { DropdownMenu } from 'radix-ui';
import { useEffect, useState } from 'react';
import { ensureMainBranch } from '../../../studio/persistence/branches';
import { useStudio } from '../../../studio/store/studioStore';
import { Button } from '../../../ui/Button';
import { BranchesDialog } from './BranchesDialog';
import { ExportDialog } from './ExportDialog';
import { ImportDialog } from './ImportDialog';
import { VersionHistoryDialog } from './VersionHistoryDialog';

const MENU = 'z-50 min-w-48 rounded border border-neutral-700 bg-neutral-900 p-1 text-sm text-neutral-100 shadow-lg';
const ITEM = 'cursor-pointer rounded px-2 py-1 outline-none data-[highlighted]:bg-neutral-800';

type Open = 'export' | 'import' | 'history' | 'branches' | null;

const ITEMS: [dialog: Exclude<Open, null>, label: string][] = [
  ['export', 'Export project…'],
  ['import', 'Import project…'],
  ['history', 'Version history…'],
  ['branches', 'Branches…'],
];

/** The project menu: the project file, its versions and its branches. */
export function ProjectMenu() {
  const projectId = useStudio((s) => s.project.id);
  const loading = useStudio((s) => s.isLoadingProject);
  const [open, setOpen] = useState<Open>(null);

  useEffect(() => {
    if (!loading) ensureMainBranch();
  }, [projectId, loading]);

  const dialog = (which: Exclude<Open, null>) => ({
    open: open === which,
    onOpenChange: (next: boolean) => setOpen(next ? which : null),
  });

  return (
    <>
      <DropdownMenu.Root>
        <DropdownMenu.Trigger asChild>
          <Button>Project</Button>
        </DropdownMenu.Trigger>
        <DropdownMenu.Portal>
          <DropdownMenu.Content align="end" className={MENU}>
            {ITEMS.map(([which, label]) => (
              <DropdownMenu.Item key={which} className={ITEM} onSelect={() => setOpen(which)}>
                {label}
              </DropdownMenu.Item>
            ))}
          </DropdownMenu.Content>
        </DropdownMenu.Portal>
      </DropdownMenu.Root>
      {open === 'export' && <ExportDialog {...dialog('export')} />}
      {open === 'import' && <ImportDialog {...dialog('import')} />}
      {open === 'history' && <VersionHistoryDialog {...dialog('history')} />}
      {open === 'branches' && <BranchesDialog {...dialog('branches')} />}
    </>
  );
}
