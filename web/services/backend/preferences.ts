/** The `user_preferences` table: one row per user; the interface reads and writes `analytics_opt_out`. */
import { backendClient } from './client';
import { rowOf } from './rows';

/** Whether the user opted out of usage analytics; false when they have no row yet. */
export async function fetchAnalyticsOptOut(userId: string): Promise<boolean> {
  const query = backendClient()
    .from('user_preferences')
    .select('analytics_opt_out')
    .eq('user_id', userId)
    .maybeSingle();
  return rowOf(await query, (row) => row.analytics_opt_out === true) ?? false;
}

export async function saveAnalyticsOptOut(userId: string, optOut: boolean): Promise<void> {
  const { error } = await backendClient()
    .from('user_preferences')
    .upsert({ user_id: userId, analytics_opt_out: optOut }, { onConflict: 'user_id' });
  if (error) throw error;
}
