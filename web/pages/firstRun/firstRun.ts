/**
 * The first-run guide's memory: shown to accounts made within the last week until they finish or
 * dismiss it, remembered per account in local storage under "qv_first_run_v1:<user id>".
 */

const KEY_PREFIX = 'qv_first_run_v1:';
const NEW_ACCOUNT_MS = 7 * 24 * 60 * 60 * 1000;

export const firstRunKey = (userId: string) => `${KEY_PREFIX}${userId}`;

interface Account {
  id: string;
  created_at?: string;
}

/** Whether the guide is due: a new account that has not closed it yet. Unreadable storage hides it. */
export function firstRunDue(account: Account, storage: Pick<Storage, 'getItem'>, nowMs: number): boolean {
  const created = Date.parse(account.created_at ?? '');
  if (!Number.isFinite(created) || nowMs - created > NEW_ACCOUNT_MS) return false;
  try {
    return storage.getItem(firstRunKey(account.id)) === null;
  } catch {
    return false;
  }
}

export function markFirstRunDone(userId: string, storage: Pick<Storage, 'setItem'>): void {
  try {
    storage.setItem(firstRunKey(userId), 'done');
  } catch (error) {
    console.warn('Could not remember the closed first-run guide:', error);
  }
}
