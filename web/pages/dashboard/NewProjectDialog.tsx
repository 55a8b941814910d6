import { useState } from 'react';
import { showErrorWithHelp } from '../../services/diagnostics/page';
import { createProjectRow, type NewProjectForm } from '../../studio/persistence/projectRows';
import { QUICK_START_TEMPLATES, type QuickStartTemplate } from '../../studio/templates/quickStart';
import { KEYS } from '../../services/generation/vocabulary';
import { Button } from '../../ui/Button';
import { classes } from '../../ui/classes';
import { Dialog } from '../../ui/Dialog';
import { CloseIcon } from '../../ui/icons';
import { Select } from '../../ui/Select';
import { INPUT_CLASSES, TextField } from '../../ui/TextField';
import {
  DURATION_LIMITS,
  TEMPO_SUGGESTIONS,
  addTag,
  cleanProjectName,
  enteredDuration,
  settledBpm,
  typedBpm,
} from './dashboardRules';

const DEFAULTS: NewProjectForm = {
  name: '',
  description: '',
  bpm: 120,
  key: 'C',
  duration: DURATION_LIMITS.fallback,
  tags: [],
};

/** "Create New Project": a quick-start template or the fields by hand; opens the new project on success. */
export function NewProjectDialog({
  open,
  onOpenChange,
  onCreated,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onCreated: (id: string) => void;
}) {
  const [form, setForm] = useState<NewProjectForm>(DEFAULTS);
  const [template, setTemplate] = useState<QuickStartTemplate | null>(null);
  const [bpmText, setBpmText] = useState(String(DEFAULTS.bpm));
  const [durationText, setDurationText] = useState(String(DEFAULTS.duration));
  const [tagText, setTagText] = useState('');
  const [creating, setCreating] = useState(false);

  const reset = () => {
    setForm(DEFAULTS);
    setTemplate(null);
    setBpmText(String(DEFAULTS.bpm));
    setDurationText(String(DEFAULTS.duration));
    setTagText('');
  };

  const choose = (chosen: QuickStartTemplate) => {
    const { name, description, bpm, key, duration, tags } = chosen;
    setTemplate(chosen);
    setForm({ name, description, bpm, key, duration, tags: [...tags] });
    setBpmText(String(bpm));
    setDurationText(String(duration));
  };

  const addTypedTag = () => {
    setForm({ ...form, tags: addTag(form.tags, tagText) });
    setTagText('');
  };

  const create = async () => {
    setCreating(true);
    try {
      const head = await createProjectRow({ ...form, name: cleanProjectName(form.name) }, template?.tracks);
      reset();
      onOpenChange(false);
      onCreated(head.id);
    } catch (error) {
      console.error('Failed to create project:', error);
      showErrorWithHelp('Failed to create project', {
        error,
        description: error instanceof Error ? error.message : 'Please try again.',
      });
    } finally {
      setCreating(false);
    }
  };

  return (
    <Dialog
      open={open}
      onOpenChange={onOpenChange}
      size="lg"
      title="Create New Project"
      description="Set up your new music project with the right parameters to get started."
      footer={
        <>
          <Button variant="ghost" onClick={() => onOpenChange(false)}>
            Cancel
          </Button>
          <Button variant="primary" disabled={!form.name.trim() || creating} onClick={() => void create()}>
            {creating ? 'Creating...' : 'Create Project'}
          </Button>
        </>
      }
    >
      <div className="flex flex-col gap-4">
        <section aria-labelledby="quick-start" className="flex flex-col gap-2">
          <h3 id="quick-start" className="text-xs font-semibold tracking-wider text-fg-subtle uppercase">
            Quick Start Templates
          </h3>
          <ul className="grid grid-cols-4 gap-2">
            {QUICK_START_TEMPLATES.map((t) => (
              <li key={t.name}>
                <button
                  type="button"
                  aria-pressed={template === t}
                  onClick={() => choose(t)}
                  className={classes(
                    'flex h-full w-full flex-col items-start gap-0.5 rounded-md border p-2 text-left hover:border-line-strong hover:bg-hover',
                    template === t ? 'border-accent bg-accent-soft' : 'border-line bg-raised',
                  )}
                >
                  <span className="text-sm font-medium">{t.name}</span>
                  <span className="text-2xs text-fg-muted">
                    {t.bpm} BPM · {t.key} · {t.tracks.length} tracks
                  </span>
                </button>
              </li>
            ))}
          </ul>
        </section>
        <div className="grid grid-cols-2 gap-3">
          <TextField
            label="Project Name *"
            placeholder="e.g., Summer Vibes Track"
            className="col-span-2"
            value={form.name}
            onChange={(event) => setForm({ ...form, name: event.target.value })}
          />
          <TextField
            label="Description"
            placeholder="Describe your project..."
            className="col-span-2"
            value={form.description}
            onChange={(event) => setForm({ ...form, description: event.target.value })}
          />
          <TextField
            label="BPM"
            inputMode="numeric"
            list="tempo-suggestions"
            value={bpmText}
            onChange={(event) => {
              // An emptied field stays empty while a new tempo is typed; anything else shows its number.
              const text = event.target.value;
              const bpm = typedBpm(text);
              setBpmText(text.trim() === '' ? '' : String(bpm));
              setForm({ ...form, bpm });
            }}
            onBlur={() => {
              const bpm = settledBpm(typedBpm(bpmText));
              setBpmText(String(bpm));
              setForm({ ...form, bpm });
            }}
          />
          <datalist id="tempo-suggestions">
            {TEMPO_SUGGESTIONS.map((s) => (
              <option key={s.bpm} value={s.bpm} label={s.label} />
            ))}
          </datalist>
          <Select
            label="Key"
            value={form.key}
            options={KEYS.map((k) => ({ value: k, label: k }))}
            onValueChange={(key) => setForm({ ...form, key })}
          />
          <TextField
            label="Duration (seconds)"
            inputMode="numeric"
            value={durationText}
            onChange={(event) => setDurationText(event.target.value)}
            onBlur={() => {
              const duration = enteredDuration(durationText, form.duration);
              setDurationText(String(duration));
              setForm({ ...form, duration });
            }}
          />
          <div className="flex flex-col gap-1">
            <label htmlFor="new-project-tags" className="text-xs font-medium text-fg-muted">
              Tags
            </label>
            <div className="flex gap-1">
              <input
                id="new-project-tags"
                className={INPUT_CLASSES}
                placeholder="Add tags (press Enter to add)"
                value={tagText}
                onChange={(event) => setTagText(event.target.value)}
                onKeyDown={(event) => {
                  if (event.key === 'Enter' || event.key === ',') {
                    event.preventDefault();
                    addTypedTag();
                  }
                }}
              />
              <Button onClick={addTypedTag}>Add</Button>
            </div>
          </div>
          {form.tags.length > 0 && (
            <ul aria-label="Tags" className="col-span-2 flex flex-wrap gap-1">
              {form.tags.map((tag) => (
                <li key={tag} className="flex items-center gap-1 rounded bg-raised py-0.5 pr-0.5 pl-2 text-xs">
                  #{tag}
                  <button
                    type="button"
                    aria-label={`Remove tag ${tag}`}
                    className="rounded p-0.5 text-fg-muted hover:bg-hover hover:text-fg"
                    onClick={() => setForm({ ...form, tags: form.tags.filter((t) => t !== tag) })}
                  >
                    <CloseIcon aria-hidden className="size-3" />
                  </button>
                </li>
              ))}
            </ul>
          )}
        </div>
        {template && (
          <p className="text-xs text-fg-muted">
            Starts with {template.tracks.length} tracks: {template.tracks.map((t) => t.name).join(', ')}.
          </p>
        )}
      </div>
    </Dialog>
  );
}
