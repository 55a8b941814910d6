/**
 * The signed-in user's stored shortcut list as server state (TanStack Query): read again whenever
 * the shortcuts start for a user, saved through a mutation whose pending state the settings show.
 */
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { fetchStoredShortcuts, saveStoredShortcuts } from '../backend/shortcuts';
import type { StoredShortcut } from './stored';

const storedShortcutsKey = (userId: string) => ['keyboard-shortcuts', userId] as const;

/** The user's list as stored (null when they have none); nothing is asked while signed out. */
export function useStoredShortcuts(userId: string | undefined) {
  return useQuery({
    queryKey: storedShortcutsKey(userId ?? ''),
    queryFn: () => fetchStoredShortcuts(userId as string),
    enabled: userId !== undefined,
    // Another window or device may have changed the list since it was cached.
    staleTime: 0,
    // A failed read falls back to the local copy at once: the keys must not wait for a retry.
    retry: false,
  });
}

export function useSaveStoredShortcuts() {
  const cache = useQueryClient();
  return useMutation({
    mutationFn: ({ userId, list }: { userId: string; list: StoredShortcut[] }) => saveStoredShortcuts(userId, list),
    // One save at a time, in the order of the changes: a later list never lands before an earlier one.
    scope: { id: 'keyboard-shortcuts' },
    onSuccess: (_, { userId, list }) => cache.setQueryData(storedShortcutsKey(userId), list),
    onError: (error) => console.error('Error saving shortcuts to database:', error),
  });
}
