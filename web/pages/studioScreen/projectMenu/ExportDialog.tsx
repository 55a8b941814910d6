import { useState } from 'react';
import { projectIdOf, useStudio } from '../../../studio/store/studioStore';
import { Button } from '../../../ui/Button';
import { ProjectDialog } from './ProjectDialog';
import { exportToFile } from './projectFile';

/** Export options: embed the clips' audio, and which tracks to write (all by default). */
export function ExportDialog({ open, onOpenChange }: { open: boolean; onOpenChange: (open: boolean) => void }) {
  const project = useStudio((s) => s.project);
  const projectId = useStudio(projectIdOf);
  const [embedAudio, setEmbedAudio] = useState(false);
  const [left, setLeft] = useState<ReadonlySet<string>>(new Set());
  const [busy, setBusy] = useState(false);
  const chosen = project.tracks.filter((t) => !left.has(t.id));

  const toggle = (id: string) => {
    const next = new Set(left);
    if (next.has(id)) next.delete(id);
    else next.add(id);
    setLeft(next);
  };

  const run = async () => {
    setBusy(true);
    try {
      const partial = chosen.length < project.tracks.length ? chosen.map((t) => t.name) : undefined;
      if (await exportToFile({ ...project, id: projectId }, embedAudio, partial)) onOpenChange(false);
    } finally {
      setBusy(false);
    }
  };

  return (
    <ProjectDialog
      title="Export project"
      description="Save this project as a file you can import again, here or on another computer."
      open={open}
      onOpenChange={onOpenChange}
    >
      <label className="flex items-center gap-2 text-sm">
        <input type="checkbox" checked={embedAudio} onChange={(e) => setEmbedAudio(e.target.checked)} />
        Embed audio
      </label>
      <fieldset className="mt-3 rounded border border-line p-2">
        <legend className="px-1 text-xs text-fg-muted">Tracks</legend>
        {project.tracks.length === 0 && <p className="text-sm text-fg-subtle">This project has no tracks.</p>}
        {project.tracks.map((track) => (
          <label key={track.id} className="flex items-center gap-2 text-sm">
            <input type="checkbox" checked={!left.has(track.id)} onChange={() => toggle(track.id)} />
            {track.name}
          </label>
        ))}
      </fieldset>
      <div className="mt-4 flex justify-end gap-2">
        <Button onClick={() => onOpenChange(false)}>Cancel</Button>
        <Button variant="primary" disabled={busy} onClick={() => void run()}>
          {busy ? 'Exporting…' : 'Export'}
        </Button>
      </div>
    </ProjectDialog>
  );
}
