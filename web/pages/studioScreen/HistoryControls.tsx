import { DropdownMenu } from 'radix-ui';
import { handleRedo, handleUndo, jumpToHistory, useStudio } from '../../studio/store/studioStore';
import { Button } from '../../ui/Button';

const MENU =
  'z-50 max-h-96 min-w-56 overflow-y-auto rounded border border-neutral-700 bg-neutral-900 p-1 text-sm text-neutral-100 shadow-lg';
const ITEM = 'cursor-pointer rounded px-2 py-1 outline-none data-[highlighted]:bg-neutral-800';

/** Undo and redo buttons, and the history: redoable steps above the current state, undoable ones below. */
export function HistoryControls() {
  const undoEntries = useStudio((s) => s.undoEntries);
  const redoEntries = useStudio((s) => s.redoEntries);
  const lastUndo = undoEntries.at(-1)?.description;
  const lastRedo = redoEntries.at(-1)?.description;

  return (
    <div className="flex items-center gap-1">
      <Button
        variant="ghost"
        onClick={handleUndo}
        disabled={!lastUndo}
        aria-label={lastUndo ? `Undo ${lastUndo}` : 'Undo'}
        title={lastUndo ? `Undo ${lastUndo} (Ctrl+Z)` : 'Nothing to undo'}
      >
        ↶ Undo
      </Button>
      <Button
        variant="ghost"
        onClick={handleRedo}
        disabled={!lastRedo}
        aria-label={lastRedo ? `Redo ${lastRedo}` : 'Redo'}
        title={lastRedo ? `Redo ${lastRedo} (Ctrl+Y)` : 'Nothing to redo'}
      >
        ↷ Redo
      </Button>
      <DropdownMenu.Root>
        <DropdownMenu.Trigger asChild>
          <Button variant="ghost" disabled={!lastUndo && !lastRedo}>
            History
          </Button>
        </DropdownMenu.Trigger>
        <DropdownMenu.Portal>
          <DropdownMenu.Content align="start" className={MENU}>
            {redoEntries.map((entry, i) => (
              // The first redo entry is the furthest away: redoing reaches it last.
              <DropdownMenu.Item
                key={`redo-${entry.index}`}
                className={`${ITEM} text-neutral-500`}
                onSelect={() => jumpToHistory(redoEntries.length - i)}
              >
                {entry.description}
              </DropdownMenu.Item>
            ))}
            <DropdownMenu.Label className="px-2 py-1 text-xs font-semibold text-sky-300">
              Current state
            </DropdownMenu.Label>
            {[...undoEntries].reverse().map((entry, i) => (
              <DropdownMenu.Item key={`undo-${entry.index}`} className={ITEM} onSelect={() => jumpToHistory(-(i + 1))}>
                {entry.description}
              </DropdownMenu.Item>
            ))}
          </DropdownMenu.Content>
        </DropdownMenu.Portal>
      </DropdownMenu.Root>
    </div>
  );
}
