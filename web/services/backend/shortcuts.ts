/** The `keyboard_shortcuts` table: one row per user holding their stored list. */
import { backendClient } from './client';
import { rowOf } from './rows';

/** The user's stored list as stored (the shortcut registry reads it); null when they have none. */
export async function fetchStoredShortcuts(userId: string): Promise<unknown> {
  const query = backendClient().from('keyboard_shortcuts').select('shortcuts').eq('user_id', userId).maybeSingle();
  return rowOf(await query, (row) => row.shortcuts ?? null);
}

export async function saveStoredShortcuts(userId: string, shortcuts: unknown): Promise<void> {
  const { error } = await backendClient()
    .from('keyboard_shortcuts')
    .upsert({ user_id: userId, shortcuts }, { onConflict: 'user_id' });
  if (error) throw error;
}
