/**
 * When the studio becomes visible again with nothing unsaved, the row is read again and newer
 * stored work (saved from another window, device or collaborator) is taken into the open project.
 * A newer refresh, or an edit made meanwhile, drops the result.
 */
import { isRecord } from '../../services/readers';
import { readLoopRegion, readStoredRow } from '../model/read';
import { adjustProjectQuietly, setStoredRow, studioStore } from '../store/studioStore';
import { signTrackMedia } from '../media/mediaUrls';
import { readRowTracks } from './openProject';
import { projectTable, type ProjectTable } from './projectTable';
import { STORED_SETTINGS_KEYS, rowToProject } from '../storedForm/storedForm';
import { transportLink } from './transportLink';

export interface RefreshDeps {
  table: ProjectTable;
  signTracks: typeof signTrackMedia;
}

const defaultDeps: RefreshDeps = { table: projectTable, signTracks: signTrackMedia };

let latestRefresh = 0;

const later = (a: unknown, b: string) => typeof a === 'string' && Date.parse(a) > Date.parse(b);

/** Returns whether newer stored work was taken in. */
export async function refreshOnReturn(deps: RefreshDeps = defaultDeps): Promise<boolean> {
  const token = ++latestRefresh;
  const before = studioStore.getState();
  const { storedRow } = before;
  if (before.hasUnsavedChanges || !storedRow) return false;
  const untouched = () => {
    const now = studioStore.getState();
    return (
      token === latestRefresh &&
      now.storedRow?.id === storedRow.id &&
      now.changeCount === before.changeCount &&
      !now.hasUnsavedChanges
    );
  };

  let row: Record<string, unknown> | null;
  try {
    row = await deps.table.read(storedRow.id);
  } catch (error) {
    console.warn('Could not check for a newer version of the project', error);
    return false;
  }
  if (!row || !untouched() || !later(row.updated_at, storedRow.updatedAt)) return false;

  const settings = isRecord(row.settings) ? row.settings : {};
  const signed = await deps.signTracks(readRowTracks(row).tracks);
  if (!untouched()) return false;

  const transport = transportLink();
  const loopRegion = transport ? transport.setLoopRegion(settings.loopRegion) : readLoopRegion(settings.loopRegion);
  const stored = rowToProject(row, signed, loopRegion);
  adjustProjectQuietly((draft) => {
    const target = draft as unknown as Record<string, unknown>;
    for (const key of STORED_SETTINGS_KEYS) {
      const value = (stored as unknown as Record<string, unknown>)[key];
      if (value === undefined) Reflect.deleteProperty(target, key);
      else target[key] = value;
    }
    draft.tracks = stored.tracks;
  });
  // The open project now holds the stored work, so the next save builds on the stored version.
  setStoredRow(readStoredRow(storedRow.id, row));
  return true;
}
