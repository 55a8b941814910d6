/** The `project_versions` table: named snapshots of a project's tracks, as the signed-in user. */
import { readFlag, readNumber, readString, readText, type Fields } from '../readers';
import { backendClient } from './client';
import { rowOf, rowsOf } from './rows';

export interface ProjectVersionRow {
  id: string;
  version_number: number;
  name: string | null;
  description: string | null;
  is_auto_save: boolean;
  created_at: string;
}

function readVersion(row: Fields): ProjectVersionRow {
  return {
    id: readString(row.id) ?? '',
    version_number: readNumber(row.version_number),
    name: readString(row.name) ?? null,
    description: readString(row.description) ?? null,
    is_auto_save: readFlag(row.is_auto_save),
    created_at: readString(row.created_at) ?? '',
  };
}

export interface NewProjectVersion {
  project_id: string;
  user_id: string;
  name: string;
  description: string;
  is_auto_save: boolean;
  snapshot_data: unknown;
}

/** The new row's id; throws with the backend's reason. */
export async function insertProjectVersion(version: NewProjectVersion): Promise<string> {
  const { data, error } = await backendClient().from('project_versions').insert(version).select('id').single();
  if (error) throw new Error(error.message);
  const id = rowOf({ data, error: null }, (row) => readText(row.id));
  if (!id) throw new Error('The new version row was not returned');
  return id;
}

/** The newest `limit` snapshots of a project, newest first; throws with the backend's reason. */
export async function listProjectVersions(projectId: string, limit: number): Promise<ProjectVersionRow[]> {
  const { data, error } = await backendClient()
    .from('project_versions')
    .select('id, version_number, name, description, is_auto_save, created_at')
    .eq('project_id', projectId)
    .order('version_number', { ascending: false })
    .limit(limit);
  if (error) throw new Error(error.message);
  return rowsOf({ data, error: null }, readVersion);
}

/** A snapshot's stored data (unread: the studio reads it as a project); null when there is no such row. */
export async function readVersionSnapshot(id: string): Promise<{ snapshot: unknown } | null> {
  const { data, error } = await backendClient()
    .from('project_versions')
    .select('snapshot_data')
    .eq('id', id)
    .maybeSingle();
  if (error) throw new Error(error.message);
  return rowOf({ data, error: null }, (row) => ({ snapshot: row.snapshot_data }));
}
