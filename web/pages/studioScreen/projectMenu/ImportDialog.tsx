import { useState } from 'react';
import type { ImportMode } from '../../../studio/projectFile/projectJson';
import { Button } from '../../../ui/Button';
import { ProjectDialog } from './ProjectDialog';
import { importFromFile } from './projectFile';

const MODES: [mode: ImportMode, label: string][] = [
  ['replace', 'Replace this project'],
  ['mergeTracks', 'Add its tracks to this project'],
];

export function ImportDialog({ open, onOpenChange }: { open: boolean; onOpenChange: (open: boolean) => void }) {
  const [file, setFile] = useState<File | null>(null);
  const [mode, setMode] = useState<ImportMode>('replace');
  const [busy, setBusy] = useState(false);

  const run = async () => {
    if (!file) return;
    setBusy(true);
    try {
      if (await importFromFile(file, mode)) onOpenChange(false);
    } finally {
      setBusy(false);
    }
  };

  return (
    <ProjectDialog
      title="Import project"
      description="Open a Quorvale project file. You can undo the import."
      open={open}
      onOpenChange={onOpenChange}
    >
      <label className="flex flex-col gap-1 text-sm">
        Project file
        <input
          type="file"
          accept=".json,application/json"
          className="text-sm"
          onChange={(e) => setFile(e.target.files?.[0] ?? null)}
        />
      </label>
      <fieldset className="mt-3 flex flex-col gap-1">
        <legend className="text-xs text-neutral-400">How to import</legend>
        {MODES.map(([value, label]) => (
          <label key={value} className="flex items-center gap-2 text-sm">
            <input type="radio" name="import-mode" checked={mode === value} onChange={() => setMode(value)} />
            {label}
          </label>
        ))}
      </fieldset>
      <div className="mt-4 flex justify-end gap-2">
        <Button onClick={() => onOpenChange(false)}>Cancel</Button>
        <Button variant="primary" disabled={!file || busy} onClick={() => void run()}>
          {busy ? 'Importing…' : 'Import'}
        </Button>
      </div>
    </ProjectDialog>
  );
}
