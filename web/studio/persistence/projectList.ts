/** The projects the signed-in user may open, newest change first, for the dashboard. */
import { backendClient } from '../../services/backend';

export interface ProjectSummary {
  id: string;
  name: string;
  updated_at: string;
}

export async function listProjects(limit = 24): Promise<ProjectSummary[]> {
  const { data, error } = await backendClient()
    .from('projects')
    .select('id, name, updated_at')
    .order('updated_at', { ascending: false })
    .limit(limit);
  if (error) throw error;
  return (data as ProjectSummary[] | null) ?? [];
}
