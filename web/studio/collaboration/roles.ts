/**
 * Who may edit the project, as far as this session can see: the owner, accepted collaborators and
 * the members of the project's team, each with their strongest role (the backend's own rule).
 */
import { projectHead } from '../../services/backend/projects';
import { collaboratorGrants } from '../../services/backend/projectCollaborators';
import { teamMembers } from '../../services/backend/teams';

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
  const [project, collaborators] = await Promise.all([projectHead(projectId), collaboratorGrants(projectId)]);
  const teamId = project?.team_id ?? null;
  return projectRoles({
    ownerId: project?.user_id ?? null,
    collaborators,
    teamMembers: teamId ? await teamMembers(teamId) : [],
  });
}
