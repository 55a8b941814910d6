import { useEffect, useRef, useState } from 'react';
import { ShortcutKeys } from '../../ui/ShortcutKeys';
import { chordFromEvent, chordHasModifier, parseStep } from '../../services/shortcuts/chord';
import { defaultShortcuts, type ShortcutDefinition } from '../../services/shortcuts/definitions';
import { useKeyboardShortcuts } from '../../services/shortcuts/KeyboardShortcutsProvider';
import { readStoredList, toStoredList } from '../../services/shortcuts/stored';
import { Button } from '../../ui/Button';
import { showNotice } from '../../ui/notices';

const SEQUENCE_GAP_MS = 1000;

/**
 * Records the next key presses: a chord with a modifier, Space or Escape ends at once (Escape
 * cancels); plain keys gather into a sequence until a second passes without a key.
 */
function useKeyRecorder(onDone: (keys: string[] | null) => void) {
  const [recording, setRecording] = useState(false);
  const [steps, setSteps] = useState<string[]>([]);
  const done = useRef(onDone);
  useEffect(() => {
    done.current = onDone;
  });

  useEffect(() => {
    if (!recording) return;
    let collected: string[] = [];
    let timer: ReturnType<typeof setTimeout> | undefined;
    const finish = (keys: string[] | null) => {
      clearTimeout(timer);
      setRecording(false);
      done.current(keys);
    };
    const onKeyDown = (event: KeyboardEvent) => {
      // The recorder owns every key while it listens: no shortcut or palette may react.
      event.preventDefault();
      event.stopPropagation();
      if (event.repeat || event.isComposing) return;
      const chord = chordFromEvent(event);
      const key = parseStep(chord).key;
      if (!key) return;
      if (key === 'escape' && !chordHasModifier(chord)) return finish(null);
      if (collected.length === 0 && (chordHasModifier(chord) || key === 'space')) return finish([chord]);
      collected = [...collected, chord];
      setSteps(collected);
      clearTimeout(timer);
      timer = setTimeout(() => finish(collected), SEQUENCE_GAP_MS);
    };
    window.addEventListener('keydown', onKeyDown, true);
    return () => {
      clearTimeout(timer);
      window.removeEventListener('keydown', onKeyDown, true);
    };
  }, [recording]);

  return {
    recording,
    steps,
    start: () => {
      setSteps([]);
      setRecording(true);
    },
  };
}

function ShortcutRow({ shortcut }: { shortcut: ShortcutDefinition }) {
  const { updateShortcut, enableShortcut, isShortcutConflict } = useKeyboardShortcuts();
  const [pending, setPending] = useState<string[] | null>(null);
  const recorder = useKeyRecorder((keys) => setPending(keys));
  const conflict = pending ? isShortcutConflict(pending, shortcut.id) : undefined;

  const save = () => {
    if (!pending) return;
    updateShortcut(shortcut.id, pending);
    setPending(null);
    showNotice({ kind: 'success', title: 'Shortcut updated' });
  };

  return (
    <li className="flex flex-wrap items-center gap-3 py-2" aria-label={shortcut.name}>
      <div className="min-w-48 flex-1">
        <p className={`text-sm ${shortcut.enabled ? '' : 'text-fg-subtle line-through'}`}>{shortcut.name}</p>
        <p className="text-xs text-fg-subtle">{shortcut.description}</p>
      </div>
      {recorder.recording ? (
        <span className="text-xs text-accent-text" role="status">
          {recorder.steps.length ? (
            <ShortcutKeys keys={recorder.steps} />
          ) : (
            'Press the keys you want to assign. Press Escape to cancel.'
          )}
        </span>
      ) : (
        <ShortcutKeys keys={pending ?? shortcut.keys} />
      )}
      {pending ? (
        <>
          {conflict && (
            <p role="alert" className="w-full text-xs text-warning-text">
              This key combination is already used by "{conflict.name}"
            </p>
          )}
          <Button variant="primary" onClick={save}>
            Save
          </Button>
          <Button onClick={() => setPending(null)}>Cancel</Button>
        </>
      ) : (
        <Button onClick={recorder.start} disabled={recorder.recording} aria-label={`Change ${shortcut.name}`}>
          Change
        </Button>
      )}
      <label className="flex items-center gap-1 text-xs text-fg-muted">
        <input
          type="checkbox"
          checked={shortcut.enabled}
          onChange={(event) => enableShortcut(shortcut.id, event.target.checked)}
        />
        Enabled
      </label>
    </li>
  );
}

export function ShortcutSettings() {
  const { categories, shortcuts, replaceAll, saving } = useKeyboardShortcuts();
  const fileInput = useRef<HTMLInputElement>(null);

  const exportList = () => {
    const blob = new Blob([JSON.stringify(toStoredList(shortcuts), null, 2)], { type: 'application/json' });
    const url = URL.createObjectURL(blob);
    const anchor = Object.assign(document.createElement('a'), { href: url, download: 'quorvale-shortcuts.json' });
    anchor.click();
    URL.revokeObjectURL(url);
  };

  const importList = async (file: File) => {
    try {
      const stored = readStoredList(JSON.parse(await file.text()));
      if (stored.size === 0) throw new Error('no shortcuts in the file');
      replaceAll(
        shortcuts.map((shortcut) => {
          const entry = stored.get(shortcut.id);
          return { ...shortcut, keys: entry?.keys ?? shortcut.keys, enabled: entry?.enabled ?? shortcut.enabled };
        }),
      );
      showNotice({ kind: 'success', title: 'Shortcuts imported' });
    } catch (error) {
      showNotice({
        kind: 'error',
        title: 'Could not import shortcuts',
        description: error instanceof Error ? error.message : String(error),
      });
    }
  };

  return (
    <section aria-labelledby="shortcuts-heading" className="flex flex-col gap-3">
      <div className="flex flex-wrap items-center gap-2">
        <h2 id="shortcuts-heading" className="flex-1 text-base font-semibold">
          Keyboard shortcuts {saving && <span className="text-xs font-normal text-fg-subtle">Saving…</span>}
        </h2>
        <Button onClick={exportList}>Export</Button>
        <Button onClick={() => fileInput.current?.click()}>Import</Button>
        <input
          ref={fileInput}
          type="file"
          accept="application/json,.json"
          className="hidden"
          onChange={(event) => {
            const file = event.target.files?.[0];
            event.target.value = '';
            if (file) void importList(file);
          }}
        />
        <Button onClick={() => replaceAll(defaultShortcuts())}>Reset All</Button>
      </div>
      {categories.map(
        (category) =>
          category.shortcuts.length > 0 && (
            <div key={category.id}>
              <h3 className="text-xs font-semibold tracking-wide text-fg-muted uppercase">{category.name}</h3>
              <ul className="divide-y divide-line">
                {category.shortcuts.map((shortcut) => (
                  <ShortcutRow key={shortcut.id} shortcut={shortcut} />
                ))}
              </ul>
            </div>
          ),
      )}
    </section>
  );
}
