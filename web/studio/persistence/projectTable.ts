/**
 * The `projects` rows the studio opens and saves, as one small port (tests put a fake table in
 * its place). The default is the backend's typed `projects` functions; every operation throws the
 * backend's error and callers turn that into the user's message.
 */
import { collaboratorCount } from '../../services/backend/projectCollaborators';
import {
  insertProject,
  projectHead,
  readProjectRow,
  updateProjectIfVersion,
  type ProjectHead,
} from '../../services/backend/projects';
import type { Fields } from '../../services/readers';
import type { ProjectRowFields } from '../storedForm/storedForm';

export type ProjectRow = Fields;

/** What a save writes: the stored form plus the time of the save. */
export type ProjectRowWrite = ProjectRowFields & { updated_at: string };

export type RowHead = ProjectHead;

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

export const projectTable: ProjectTable = {
  read: readProjectRow,
  insert: (row) => insertProject({ ...row }),
  updateIfVersion: (id, expectedVersion, row) => updateProjectIfVersion(id, expectedVersion, { ...row }),
  head: projectHead,
  collaboratorCount,
};
