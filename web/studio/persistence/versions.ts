/**
 * Named snapshots of a saved project's tracks in `project_versions`, the history of them, and
 * reverting the open project to one. An unsaved project (id "studio-project-…") has no row to
 * hang snapshots on, so it has none.
 */
import { currentSession } from '../../services/backend';
import {
  insertProjectVersion,
  listProjectVersions,
  readVersionSnapshot,
  type ProjectVersionRow,
} from '../../services/backend/projectVersions';
import { feedback } from '../../services/feedback';
import { MAX_TRACKS } from '../model/defaults';
import { isRecord } from '../../services/readers';
import { readProject } from '../model/read';
import type { Track } from '../model/types';
import { studioStore, updateProject } from '../store/studioStore';
import { isUnsavedProjectId } from '../model/factories';
import { sanitizeValue } from '../storedForm/sanitize';

export const HISTORY_LIMIT = 50;
export const HISTORY_ERROR = "Couldn't load version history";
export const HISTORY_EMPTY = 'No version history available';

export interface VersionEntry {
  id: string;
  versionNumber: number;
  /** The snapshot's name, "Version <n>" when it has none. */
  name: string;
  description: string | null;
  isAutoSave: boolean;
  createdAt: string;
}

/** Stores the tracks as a snapshot of the open project; the new row's id, or null. */
export async function saveVersionSnapshot(
  name: string,
  description: string,
  tracks: readonly Track[],
  isAutoSave: boolean,
): Promise<string | null> {
  const projectId = studioStore.getState().storedRow?.id;
  if (!projectId) return null;
  try {
    const session = await currentSession();
    if (!session) throw new Error('not signed in');
    return await insertProjectVersion({
      project_id: projectId,
      user_id: session.user.id,
      name,
      description,
      is_auto_save: isAutoSave,
      // Non-finite numbers become 0 and live audio objects are left out.
      snapshot_data: { tracks: sanitizeValue(tracks) },
    });
  } catch (error) {
    console.error('[versions] snapshot failed', error);
    return null;
  }
}

function toEntry(row: ProjectVersionRow): VersionEntry {
  const name = row.name?.trim() ? row.name : `Version ${row.version_number}`;
  return {
    id: row.id,
    versionNumber: row.version_number,
    name,
    description: row.description,
    isAutoSave: row.is_auto_save,
    createdAt: row.created_at,
  };
}

/** The newest snapshots of a project, newest first. */
export async function listVersions(
  projectId: string,
): Promise<{ ok: true; entries: VersionEntry[] } | { ok: false; error: string }> {
  if (isUnsavedProjectId(projectId)) return { ok: true, entries: [] };
  try {
    return { ok: true, entries: (await listProjectVersions(projectId, HISTORY_LIMIT)).map(toEntry) };
  } catch (error) {
    console.error('[versions] history failed', error);
    return { ok: false, error: HISTORY_ERROR };
  }
}

/**
 * What a snapshot restores: its tracks, and the master settings when it carries them. Read like
 * any stored data, so a damaged snapshot still gives a usable project.
 */
export function readSnapshot(snapshot: unknown) {
  const data = isRecord(snapshot) ? snapshot : {};
  const settings = isRecord(data.settings) ? data.settings : {};
  const read = readProject({ ...settings, tracks: data.tracks });
  return {
    tracks: read.tracks.slice(0, MAX_TRACKS),
    timeSignature: 'timeSignature' in settings ? read.timeSignature : undefined,
    masterVolume: 'masterVolume' in settings ? read.masterVolume : undefined,
    masterEffects: 'masterEffects' in settings ? read.masterEffects : undefined,
  };
}

/** Replaces the open project's tracks (and master settings) with a snapshot's, as one undo entry. */
export async function revertToVersion(entry: Pick<VersionEntry, 'id' | 'versionNumber'>): Promise<boolean> {
  let stored: { snapshot: unknown } | null;
  let reason: string | undefined;
  try {
    stored = await readVersionSnapshot(entry.id);
  } catch (error) {
    stored = null;
    reason = error instanceof Error ? error.message : String(error);
  }
  if (!stored) {
    feedback.notify({ kind: 'error', title: `Couldn't load version v${entry.versionNumber}`, description: reason });
    return false;
  }
  const snapshot = readSnapshot(stored.snapshot);
  updateProject((draft) => {
    draft.tracks = snapshot.tracks;
    if (snapshot.timeSignature) draft.timeSignature = snapshot.timeSignature;
    if (snapshot.masterVolume !== undefined) draft.masterVolume = snapshot.masterVolume;
    if (snapshot.masterEffects) draft.masterEffects = snapshot.masterEffects;
  }, 'Revert to version');
  feedback.notify({ kind: 'success', title: `Reverted to v${entry.versionNumber}` });
  return true;
}
