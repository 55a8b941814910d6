/** The `project_collaborators` table and the invitation procedure, as the signed-in user. */
import { readOneOf, readString, readText, type Fields } from '../readers';
import { backendClient } from './client';
import { changed, rowOf, rowsOf } from './rows';

export type CollaboratorRole = 'viewer' | 'editor' | 'admin';
export const COLLABORATOR_ROLES: readonly CollaboratorRole[] = ['viewer', 'editor', 'admin'];

export interface CollaboratorRow {
  id: string;
  project_id: string;
  email: string;
  role: CollaboratorRole;
  invited_at: string;
  accepted_at: string | null;
}

/** An unknown role reads as the weakest one: a row never grants more than it says. */
function readCollaborator(row: Fields): CollaboratorRow {
  return {
    id: readString(row.id) ?? '',
    project_id: readString(row.project_id) ?? '',
    email: readString(row.email) ?? '',
    role: readOneOf(row.role, COLLABORATOR_ROLES) ?? 'viewer',
    invited_at: readString(row.invited_at) ?? '',
    accepted_at: readText(row.accepted_at) ?? null,
  };
}

export async function loadCollaborators(projectId: string): Promise<CollaboratorRow[]> {
  const query = backendClient()
    .from('project_collaborators')
    .select('id, project_id, email, role, invited_at, accepted_at')
    .eq('project_id', projectId)
    .order('invited_at', { ascending: true });
  return rowsOf(await query, readCollaborator);
}

export async function inviteCollaborator(
  projectId: string,
  email: string,
  role: CollaboratorRole,
): Promise<CollaboratorRow> {
  const reply = await backendClient().rpc('invite_project_collaborator', {
    _project_id: projectId,
    _email: email,
    _role: role,
  });
  const row = rowOf(reply, readCollaborator);
  if (!row) throw new Error('The invitation was not returned');
  return row;
}

export async function changeCollaboratorRole(collaboratorId: string, role: CollaboratorRole): Promise<void> {
  changed(await backendClient().from('project_collaborators').update({ role }).eq('id', collaboratorId).select('id'));
}

export async function removeCollaborator(collaboratorId: string): Promise<void> {
  changed(await backendClient().from('project_collaborators').delete().eq('id', collaboratorId).select('id'));
}

export async function collaboratorCount(projectId: string): Promise<number> {
  const { count, error } = await backendClient()
    .from('project_collaborators')
    .select('id', { count: 'exact', head: true })
    .eq('project_id', projectId);
  if (error) throw error;
  return count ?? 0;
}

/** Who was invited to the project with which role, and whether they accepted; the roles are as stored. */
export interface CollaboratorGrant {
  user_id: string | null;
  role: string;
  accepted_at: string | null;
}

export async function collaboratorGrants(projectId: string): Promise<CollaboratorGrant[]> {
  const query = backendClient()
    .from('project_collaborators')
    .select('user_id, role, accepted_at')
    .eq('project_id', projectId);
  return rowsOf(await query, (row) => ({
    user_id: readText(row.user_id) ?? null,
    role: readString(row.role) ?? '',
    accepted_at: readText(row.accepted_at) ?? null,
  }));
}
