/**
 * Autosave: every 60 seconds while someone is signed in, unless paused, when there are unsaved
 * changes and no save is running. Its status ("saving", then "saved" for 2 s or "failed" for 4 s)
 * is what the studio's save controls show.
 */
import { currentSession } from '../../services/backend';
import { studioStore } from '../store/studioStore';
import { projectSaver, type ProjectSaver } from './saveProject';

export const AUTOSAVE_INTERVAL_MS = 60_000;

async function signedIn(): Promise<boolean> {
  try {
    return (await currentSession()) !== null;
  } catch {
    return false;
  }
}

const due = (saver: ProjectSaver) =>
  !saver.autosavePaused && !saver.inFlight && studioStore.getState().hasUnsavedChanges;

/** One autosave attempt, for signed-in sessions only; returns whether a save ran and succeeded. */
export async function autosaveOnce(
  saver: ProjectSaver = projectSaver,
  isSignedIn: () => Promise<boolean> = signedIn,
): Promise<boolean> {
  if (!due(saver) || !(await isSignedIn()) || !due(saver)) return false;
  saver.showStatus('saving');
  const saved = await saver.save({ promptForName: false });
  // A failure that threw has already shown "failed"; a refused save shows it here.
  if (saved) saver.showStatus('saved');
  else if (studioStore.getState().autoSaveStatus === 'saving') saver.showStatus('failed');
  return saved;
}

/** Starts the timer; returns the function that stops it. */
export function startAutosave(
  saver: ProjectSaver = projectSaver,
  intervalMs = AUTOSAVE_INTERVAL_MS,
  isSignedIn: () => Promise<boolean> = signedIn,
): () => void {
  const timer = setInterval(() => void autosaveOnce(saver, isSignedIn), intervalMs);
  return () => clearInterval(timer);
}
