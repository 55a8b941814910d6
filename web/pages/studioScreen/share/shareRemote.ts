/**
 * The backend side of sharing: collaborators, the invitation procedure, visibility and team.
 * Each call throws the backend's error; a change that the row policies silently refused
 * (no row touched) throws too, so it is never reported as done.
 */
import { backendClient } from '../../../services/backend';
import type { CollaboratorRole, CollaboratorRow } from './shareRules';

export interface Team {
  id: string;
  name: string;
}

class NotChangedError extends Error {
  constructor() {
    super('');
    this.name = 'NotChangedError';
  }
}

function changed<T>({ data, error }: { data: T[] | null; error: unknown }): T[] {
  if (error) throw error;
  if (!data || data.length === 0) throw new NotChangedError();
  return data;
}

export async function loadCollaborators(projectId: string): Promise<CollaboratorRow[]> {
  const { data, error } = await backendClient()
    .from('project_collaborators')
    .select('id, project_id, email, role, invited_at, accepted_at')
    .eq('project_id', projectId)
    .order('invited_at', { ascending: true });
  if (error) throw error;
  return data as CollaboratorRow[];
}

export async function inviteCollaborator(
  projectId: string,
  email: string,
  role: CollaboratorRole,
): Promise<CollaboratorRow> {
  const { data, error } = await backendClient().rpc('invite_project_collaborator', {
    _project_id: projectId,
    _email: email,
    _role: role,
  });
  if (error) throw error;
  return data as CollaboratorRow;
}

export async function changeRole(collaboratorId: string, role: CollaboratorRole): Promise<void> {
  changed(await backendClient().from('project_collaborators').update({ role }).eq('id', collaboratorId).select('id'));
}

export async function removeCollaborator(collaboratorId: string): Promise<void> {
  changed(await backendClient().from('project_collaborators').delete().eq('id', collaboratorId).select('id'));
}

export async function loadSharing(projectId: string): Promise<{ is_public: boolean; team_id: string | null }> {
  const { data, error } = await backendClient()
    .from('projects')
    .select('is_public, team_id')
    .eq('id', projectId)
    .single();
  if (error) throw error;
  return data as { is_public: boolean; team_id: string | null };
}

export async function setPublic(projectId: string, isPublic: boolean): Promise<void> {
  changed(await backendClient().from('projects').update({ is_public: isPublic }).eq('id', projectId).select('id'));
}

export async function moveToTeam(projectId: string, teamId: string | null): Promise<void> {
  changed(await backendClient().from('projects').update({ team_id: teamId }).eq('id', projectId).select('id'));
}

/** The teams in which the user may own projects: role member or above. */
export async function loadOwningTeams(userId: string): Promise<Team[]> {
  const client = backendClient();
  const memberships = await client
    .from('team_members')
    .select('team_id')
    .eq('user_id', userId)
    .in('role', ['owner', 'admin', 'member']);
  if (memberships.error) throw memberships.error;
  const ids = (memberships.data as { team_id: string }[]).map((row) => row.team_id);
  if (ids.length === 0) return [];
  const teams = await client.from('teams').select('id, name').in('id', ids).order('name');
  if (teams.error) throw teams.error;
  return teams.data as Team[];
}
