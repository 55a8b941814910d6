/**
 * The `projects` rows the studio opens and saves, as the signed-in user (row-level policies decide
 * what they may read and write). Every operation throws the backend's error; callers turn that
 * into the user's message.
 */
import { backendClient } from '../../services/backend';
import type { ProjectRowFields } from '../storedForm/storedForm';

export type ProjectRow = Record<string, unknown>;

/** What a save writes: the stored form plus the time of the save. */
export type ProjectRowWrite = ProjectRowFields & { updated_at: string };

export interface RowHead {
  id: string;
  version: number;
  user_id: string | null;
  team_id: string | null;
  created_at: string;
  updated_at: string;
}

export interface ProjectTable {
  /** The whole row, or null when there is none the user may read. */
  read(id: string): Promise<ProjectRow | null>;
  insert(row: ProjectRowWrite & { user_id: string; team_id: string | null }): Promise<RowHead>;
  /**
   * Writes the row only where the stored version is `expectedVersion` (the database then counts the
   * next version); null when no row matched.
   */
  updateIfVersion(id: string, expectedVersion: number, row: ProjectRowWrite): Promise<RowHead | null>;
  head(id: string): Promise<RowHead | null>;
  collaboratorCount(id: string): Promise<number>;
}

const HEAD_COLUMNS = 'id, version, user_id, team_id, created_at, updated_at';

export const projectTable: ProjectTable = {
  async read(id) {
    const { data, error } = await backendClient().from('projects').select('*').eq('id', id).maybeSingle();
    if (error) throw error;
    return (data as ProjectRow | null) ?? null;
  },
  async insert(row) {
    const { data, error } = await backendClient().from('projects').insert(row).select(HEAD_COLUMNS).single();
    if (error) throw error;
    return data as RowHead;
  },
  async updateIfVersion(id, expectedVersion, row) {
    const { data, error } = await backendClient()
      .from('projects')
      .update(row)
      .eq('id', id)
      .eq('version', expectedVersion)
      .select(HEAD_COLUMNS);
    if (error) throw error;
    return ((data as RowHead[] | null) ?? [])[0] ?? null;
  },
  async head(id) {
    const { data, error } = await backendClient().from('projects').select(HEAD_COLUMNS).eq('id', id).maybeSingle();
    if (error) throw error;
    return (data as RowHead | null) ?? null;
  },
  async collaboratorCount(id) {
    const { count, error } = await backendClient()
      .from('project_collaborators')
      .select('id', { count: 'exact', head: true })
      .eq('project_id', id);
    if (error) throw error;
    return count ?? 0;
  },
};
