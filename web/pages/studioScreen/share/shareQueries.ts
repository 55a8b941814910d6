/**
 * The share dialog's server state, read through TanStack Query: the project's visibility and team,
 * its collaborators, and the teams the user may move it to. Each is read again whenever the dialog
 * opens (stale at once), and a change the dialog makes updates or re-reads its entry.
 */
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { loadCollaborators } from '../../../services/backend/projectCollaborators';
import { projectSharing, type ProjectSharing } from '../../../services/backend/projects';
import { loadOwningTeams } from '../../../services/backend/teams';

const sharingKey = (projectId: string) => ['project-sharing', projectId] as const;
const collaboratorsKey = (projectId: string) => ['project-collaborators', projectId] as const;

export function useProjectSharing(projectId: string, enabled: boolean) {
  return useQuery({
    queryKey: sharingKey(projectId),
    queryFn: () => projectSharing(projectId),
    enabled,
    staleTime: 0,
  });
}

export function useCollaborators(projectId: string, enabled: boolean) {
  return useQuery({
    queryKey: collaboratorsKey(projectId),
    queryFn: () => loadCollaborators(projectId),
    enabled,
    staleTime: 0,
  });
}

export function useOwningTeams(userId: string | undefined, enabled: boolean) {
  return useQuery({
    queryKey: ['owning-teams', userId],
    queryFn: () => loadOwningTeams(userId as string),
    enabled: enabled && userId !== undefined,
    staleTime: 0,
  });
}

/** What the dialog's changes do to the cached entries. */
export function useShareCache(projectId: string) {
  const client = useQueryClient();
  return {
    /** A visibility or team the backend accepted. */
    adoptSharing: (change: Partial<ProjectSharing>) =>
      client.setQueryData<ProjectSharing>(sharingKey(projectId), (current) =>
        current ? { ...current, ...change } : undefined,
      ),
    rereadCollaborators: () => client.invalidateQueries({ queryKey: collaboratorsKey(projectId) }),
  };
}
