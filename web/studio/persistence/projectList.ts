/**
 * The signed-in user's own projects, newest change first, for the dashboard. Row-level policies
 * also let anyone read public projects, so the owner is named explicitly.
 */
import { backendClient } from '../../services/backend';

export interface ProjectSummary {
  id: string;
  name: string;
  updated_at: string;
}

export async function listOwnProjects(userId: string, limit = 24): Promise<ProjectSummary[]> {
  const { data, error } = await backendClient()
    .from('projects')
    .select('id, name, updated_at')
    .eq('user_id', userId)
    .order('updated_at', { ascending: false })
    .limit(limit);
  if (error) throw error;
  return (data as ProjectSummary[] | null) ?? [];
}
