/**
 * The `projects` table, as the signed-in user (row-level policies decide what they may read and
 * write). Every call throws the backend's error.
 */
import { readFlag, readNumber, readString, readStrings, readText, type Fields } from '../readers';
import { backendClient } from './client';
import { changed, rowOf, rowsOf } from './rows';

/** The row's own facts: who owns it and which version the database counted. */
export interface ProjectHead {
  id: string;
  version: number;
  user_id: string | null;
  team_id: string | null;
  created_at: string;
  updated_at: string;
}

const HEAD_COLUMNS = 'id, version, user_id, team_id, created_at, updated_at';

function readHead(row: Fields): ProjectHead {
  return {
    id: readString(row.id) ?? '',
    version: readNumber(row.version),
    user_id: readText(row.user_id) ?? null,
    team_id: readText(row.team_id) ?? null,
    created_at: readString(row.created_at) ?? '',
    updated_at: readString(row.updated_at) ?? '',
  };
}

/** The whole row, for the studio's stored-form reader; null when there is none the user may read. */
export async function readProjectRow(id: string): Promise<Fields | null> {
  return rowOf(await backendClient().from('projects').select('*').eq('id', id).maybeSingle(), (row) => row);
}

export async function insertProject(row: Fields): Promise<ProjectHead> {
  const head = rowOf(await backendClient().from('projects').insert(row).select(HEAD_COLUMNS).single(), readHead);
  if (!head) throw new Error('The new project row was not returned');
  return head;
}

/**
 * Writes the row only where the stored version is `expectedVersion`; the database counts the next
 * version. Null when no row matched.
 */
export async function updateProjectIfVersion(
  id: string,
  expectedVersion: number,
  row: Fields,
): Promise<ProjectHead | null> {
  const query = backendClient()
    .from('projects')
    .update(row)
    .eq('id', id)
    .eq('version', expectedVersion)
    .select(HEAD_COLUMNS);
  return rowsOf(await query, readHead)[0] ?? null;
}

export async function projectHead(id: string): Promise<ProjectHead | null> {
  return rowOf(await backendClient().from('projects').select(HEAD_COLUMNS).eq('id', id).maybeSingle(), readHead);
}

export interface ProjectSharing {
  isPublic: boolean;
  teamId: string | null;
}

export async function projectSharing(id: string): Promise<ProjectSharing> {
  const sharing = rowOf(
    await backendClient().from('projects').select('is_public, team_id').eq('id', id).single(),
    (row): ProjectSharing => ({ isPublic: readFlag(row.is_public), teamId: readText(row.team_id) ?? null }),
  );
  if (!sharing) throw new Error('The project row was not returned');
  return sharing;
}

export async function setProjectPublic(id: string, isPublic: boolean): Promise<void> {
  changed(await backendClient().from('projects').update({ is_public: isPublic }).eq('id', id).select('id'));
}

export async function moveProjectToTeam(id: string, teamId: string | null): Promise<void> {
  changed(await backendClient().from('projects').update({ team_id: teamId }).eq('id', id).select('id'));
}

/** A project as the dashboard lists it. */
export interface ProjectSummary {
  id: string;
  name: string;
  description: string | null;
  bpm: number;
  key: string | null;
  /** The stored column as it is (the studio's reader knows its unit). */
  duration: unknown;
  tags: string[];
  thumbnail_url: string | null;
  version: number;
  trackCount: number;
  created_at: string;
  updated_at: string;
}

const SUMMARY_COLUMNS =
  'id, name, description, bpm, key, duration, tags, thumbnail_url, version, tracks, created_at, updated_at';

function readSummary(row: Fields): ProjectSummary {
  const bpm = Number(row.bpm);
  return {
    id: readString(row.id) ?? '',
    name: readString(row.name) ?? '',
    description: readText(row.description) ?? null,
    bpm: Number.isFinite(bpm) && bpm > 0 ? bpm : 120,
    key: readText(row.key) ?? null,
    duration: row.duration,
    tags: readStrings(row.tags),
    thumbnail_url: readText(row.thumbnail_url) ?? null,
    version: readNumber(row.version, 1),
    trackCount: Array.isArray(row.tracks) ? row.tracks.length : 0,
    created_at: readString(row.created_at) ?? '',
    updated_at: readString(row.updated_at) ?? '',
  };
}

/**
 * The user's own projects, newest change first. The row policies also let anyone read public
 * projects, so the owner is named explicitly.
 */
export async function listOwnProjects(userId: string): Promise<ProjectSummary[]> {
  const answer = await backendClient()
    .from('projects')
    .select(SUMMARY_COLUMNS)
    .eq('user_id', userId)
    .order('updated_at', { ascending: false });
  return rowsOf(answer, readSummary);
}

export async function deleteProject(id: string): Promise<void> {
  changed(await backendClient().from('projects').delete().eq('id', id).select('id'));
}
