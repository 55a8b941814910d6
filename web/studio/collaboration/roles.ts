/**
 * Who may edit the project, as far as this session can see: the owner, accepted collaborators and
 * the members of the project's team, each with their strongest role (the backend's own rule).
 */
import { backendClient } from '../../services/backend';

export type ProjectRole = 'owner' | 'admin' | 'editor' | 'viewer';

const STRENGTH: readonly ProjectRole[] = ['owner', 'admin', 'editor', 'viewer'];
const TEAM_ROLES: Record<string, ProjectRole> = { owner: 'admin', admin: 'admin', member: 'editor', viewer: 'viewer' };

export interface RoleSources {
  ownerId: string | null;
  collaborators: { user_id: string | null; role: string; accepted_at: string | null }[];
  teamMembers: { user_id: string; role: string }[];
}

export function projectRoles({ ownerId, collaborators, teamMembers }: RoleSources): Map<string, ProjectRole> {
  const roles = new Map<string, ProjectRole>();
  const grant = (userId: string | null, role: ProjectRole | undefined) => {
    if (!userId || !role) return;
    const current = roles.get(userId);
    if (!current || STRENGTH.indexOf(role) < STRENGTH.indexOf(current)) roles.set(userId, role);
  };
  grant(ownerId, 'owner');
  for (const row of collaborators)
    if (row.accepted_at)
      grant(row.user_id, STRENGTH.includes(row.role as ProjectRole) ? (row.role as ProjectRole) : undefined);
  for (const row of teamMembers) grant(row.user_id, TEAM_ROLES[row.role]);
  return roles;
}

/** Reads what the signed-in user may see of the project's people; what cannot be read counts as unknown. */
export async function loadProjectRoles(projectId: string): Promise<Map<string, ProjectRole>> {
  const client = backendClient();
  const [project, collaborators] = await Promise.all([
    client.from('projects').select('user_id, team_id').eq('id', projectId).maybeSingle(),
    client.from('project_collaborators').select('user_id, role, accepted_at').eq('project_id', projectId),
  ]);
  if (project.error) throw project.error;
  if (collaborators.error) throw collaborators.error;
  const teamId = (project.data as { team_id: string | null } | null)?.team_id ?? null;
  const team = teamId ? await client.from('team_members').select('user_id, role').eq('team_id', teamId) : null;
  if (team?.error) throw team.error;
  return projectRoles({
    ownerId: (project.data as { user_id: string } | null)?.user_id ?? null,
    collaborators: collaborators.data as RoleSources['collaborators'],
    teamMembers: (team?.data ?? []) as RoleSources['teamMembers'],
  });
}
