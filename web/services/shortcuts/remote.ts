import { backendClient } from '../backend';
import type { StoredShortcut } from './stored';

/** The signed-in user's stored list (`keyboard_shortcuts`, one row per user); null when none. */
export async function fetchRemoteShortcuts(userId: string): Promise<unknown | null> {
  const { data, error } = await backendClient()
    .from('keyboard_shortcuts')
    .select('shortcuts')
    .eq('user_id', userId)
    .maybeSingle();
  if (error) throw error;
  return data ? (data as { shortcuts: unknown }).shortcuts : null;
}

export async function saveRemoteShortcuts(userId: string, shortcuts: StoredShortcut[]): Promise<void> {
  const { error } = await backendClient()
    .from('keyboard_shortcuts')
    .upsert({ user_id: userId, shortcuts }, { onConflict: 'user_id' });
  if (error) throw error;
}
