/** The `client_reports` table: the redacted diagnostics kept for an account, readable by its owner. */
import { isRecord } from '../readers';
import { backendClient } from './client';
import { rowsOf } from './rows';

export interface StoredErrorReport {
  receivedAt: string;
  source: string;
  message: string;
}

/** The newest error reports kept for the signed-in user. */
export async function fetchOwnErrorReports(userId: string, limit = 5): Promise<StoredErrorReport[]> {
  const query = backendClient()
    .from('client_reports')
    .select('received_at, record')
    .eq('user_id', userId)
    .eq('kind', 'error')
    .order('received_at', { ascending: false })
    .limit(limit);
  return rowsOf(await query, (row) => {
    const record = isRecord(row.record) ? row.record : {};
    return {
      receivedAt: String(row.received_at ?? ''),
      source: typeof record.source === 'string' ? record.source : 'app',
      message: typeof record.message === 'string' ? record.message : '',
    };
  });
}
