import { useEffect } from 'react';
import { isTextEntry } from '../../services/shortcuts/keyTarget';
import { handleRedo, handleUndo } from '../../studio/store/studioStore';

/** Ctrl/Cmd+Z undoes; Ctrl/Cmd+Y and Ctrl/Cmd+Shift+Z redo; typing in a field keeps its own undo. */
export function useUndoKeys(): void {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!(event.ctrlKey || event.metaKey) || event.altKey || event.defaultPrevented) return;
      if (isTextEntry(event.target instanceof Element ? event.target : document.activeElement)) return;
      const key = event.key.toLowerCase();
      if (key === 'z' && !event.shiftKey) handleUndo();
      else if (key === 'y' || (key === 'z' && event.shiftKey)) handleRedo();
      else return;
      event.preventDefault();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
}
