import { DropdownMenu } from 'radix-ui';
import { useEffect, useState } from 'react';
import { ensureMainBranch } from '../../../studio/persistence/branches';
import { projectIdOf, useStudio } from '../../../studio/store/studioStore';
import { Button } from '../../../ui/Button';
import { ChevronDownIcon, ProjectIcon } from '../../../ui/icons';
import { MENU_CLASSES, MENU_ITEM_CLASSES } from '../../../ui/Menu';
import { BranchesDialog } from './BranchesDialog';
import { ExportDialog } from './ExportDialog';
import { ImportDialog } from './ImportDialog';
import { VersionHistoryDialog } from './VersionHistoryDialog';

type Open = 'export' | 'import' | 'history' | 'branches' | null;

const ITEMS: [dialog: Exclude<Open, null>, label: string][] = [
  ['export', 'Export project…'],
  ['import', 'Import project…'],
  ['history', 'Version history…'],
  ['branches', 'Branches…'],
];

/** The project menu: the project file, its versions and its branches. */
export function ProjectMenu() {
  const projectId = useStudio(projectIdOf);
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
          <Button size="sm" className="h-7">
            <ProjectIcon aria-hidden />
            Project
            <ChevronDownIcon aria-hidden className="text-fg-subtle" />
          </Button>
        </DropdownMenu.Trigger>
        <DropdownMenu.Portal>
          <DropdownMenu.Content align="end" className={MENU_CLASSES}>
            {ITEMS.map(([which, label]) => (
              <DropdownMenu.Item key={which} className={MENU_ITEM_CLASSES} onSelect={() => setOpen(which)}>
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
