/**
 * Autosave: every 60 seconds while someone is signed in, unless paused, when there are unsaved
 * changes and no save is running. Its status ("saving", then "saved" for 2 s or "failed" for 4 s)
 * is what the studio's save controls show.
 */
import { studioStore } from '../store/studioStore';
import { projectSaver, type ProjectSaver } from './saveProject';

export const AUTOSAVE_INTERVAL_MS = 60_000;

/** One autosave attempt; returns whether a save was started and succeeded. */
export async function autosaveOnce(saver: ProjectSaver = projectSaver): Promise<boolean> {
  if (saver.autosavePaused || saver.inFlight || !studioStore.getState().hasUnsavedChanges) return false;
  saver.showStatus('saving');
  const saved = await saver.save({ promptForName: false });
  // A failure that threw has already shown "failed"; a refused save shows it here.
  if (saved) saver.showStatus('saved');
  else if (studioStore.getState().autoSaveStatus === 'saving') saver.showStatus('failed');
  return saved;
}

/** Starts the timer for a signed-in session; returns the function that stops it. */
export function startAutosave(saver: ProjectSaver = projectSaver, intervalMs = AUTOSAVE_INTERVAL_MS): () => void {
  const timer = setInterval(() => void autosaveOnce(saver), intervalMs);
  return () => clearInterval(timer);
}
