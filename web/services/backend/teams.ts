/** The `teams` and `team_members` tables, as the signed-in user. */
import { readString, readText, type Fields } from '../readers';
import { backendClient } from './client';
import { rowsOf } from './rows';

export interface Team {
  id: string;
  name: string;
}

export interface TeamMember {
  user_id: string;
  role: string;
}

const readTeam = (row: Fields): Team => ({ id: readString(row.id) ?? '', name: readString(row.name) ?? '' });

/** The teams in which the user may own projects: role member or above, by name. */
export async function loadOwningTeams(userId: string): Promise<Team[]> {
  const client = backendClient();
  const memberships = await client
    .from('team_members')
    .select('team_id')
    .eq('user_id', userId)
    .in('role', ['owner', 'admin', 'member']);
  const ids = rowsOf(memberships, (row) => readText(row.team_id)).filter((id): id is string => id !== undefined);
  if (ids.length === 0) return [];
  return rowsOf(await client.from('teams').select('id, name').in('id', ids).order('name'), readTeam);
}

export async function teamMembers(teamId: string): Promise<TeamMember[]> {
  const query = backendClient().from('team_members').select('user_id, role').eq('team_id', teamId);
  return rowsOf(await query, (row) => ({ user_id: readString(row.user_id) ?? '', role: readString(row.role) ?? '' }));
}
