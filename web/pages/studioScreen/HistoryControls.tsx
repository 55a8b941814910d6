import { formatShortcut } from '../../services/shortcuts/chord';
import { handleRedo, handleUndo, jumpToHistory, useStudio } from '../../studio/store/studioStore';
import { IconButton } from '../../ui/IconButton';
import { HistoryIcon, RedoIcon, UndoIcon } from '../../ui/icons';
import { Menu, MenuItem, MenuLabel } from '../../ui/Menu';

/** Undo and redo buttons, and the history: redoable steps above the current state, undoable ones below. */
export function HistoryControls() {
  const undoEntries = useStudio((s) => s.undoEntries);
  const redoEntries = useStudio((s) => s.redoEntries);
  const lastUndo = undoEntries.at(-1)?.description;
  const lastRedo = redoEntries.at(-1)?.description;

  return (
    <div className="flex items-center gap-0.5">
      <IconButton
        icon={UndoIcon}
        onClick={handleUndo}
        disabled={!lastUndo}
        label={lastUndo ? `Undo ${lastUndo}` : 'Undo'}
        shortcut={formatShortcut(['cmd+z'])}
      />
      <IconButton
        icon={RedoIcon}
        onClick={handleRedo}
        disabled={!lastRedo}
        label={lastRedo ? `Redo ${lastRedo}` : 'Redo'}
        shortcut={formatShortcut(['cmd+y'])}
      />
      <Menu
        label="History"
        trigger={<IconButton icon={HistoryIcon} label="History" disabled={!lastUndo && !lastRedo} />}
      >
        {redoEntries.map((entry, i) => (
          // The first redo entry is the furthest away: redoing reaches it last.
          <MenuItem
            key={`redo-${entry.index}`}
            className="text-fg-subtle"
            onSelect={() => jumpToHistory(redoEntries.length - i)}
          >
            {entry.description}
          </MenuItem>
        ))}
        <MenuLabel className="text-accent-text">Current state</MenuLabel>
        {[...undoEntries].reverse().map((entry, i) => (
          <MenuItem key={`undo-${entry.index}`} onSelect={() => jumpToHistory(-(i + 1))}>
            {entry.description}
          </MenuItem>
        ))}
      </Menu>
    </div>
  );
}
