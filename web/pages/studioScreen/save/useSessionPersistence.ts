import { useEffect, useState } from 'react';
import { recentProjects } from '../../../services/browserStorage/recentList';
import { startAutosave } from '../../../studio/persistence/autosave';
import { refreshOnReturn } from '../../../studio/persistence/refreshOnReturn';
import { studioStore, type StudioState } from '../../../studio/store/studioStore';
import { showNotice } from '../../../ui/notices';

export const CONNECTION_MESSAGES = {
  offline: 'You are offline. Changes will be saved locally.',
  online: 'Back online! Syncing changes...',
};

/** Autosave ticks while the studio is open; each tick saves only for a signed-in user. */
export function useAutosave(): void {
  useEffect(() => startAutosave(), []);
}

/** Coming back to the studio takes in newer stored work when nothing here is unsaved. */
export function useRefreshOnReturn(): void {
  useEffect(() => {
    const onVisibility = () => {
      if (document.visibilityState === 'visible') void refreshOnReturn();
    };
    document.addEventListener('visibilitychange', onVisibility);
    return () => document.removeEventListener('visibilitychange', onVisibility);
  }, []);
}

/** Whether the platform reports a network; losing and regaining it are announced. */
export function useConnectionState(): boolean {
  const [online, setOnline] = useState(() => navigator.onLine);
  useEffect(() => {
    const goOffline = () => {
      setOnline(false);
      showNotice({ kind: 'warning', title: CONNECTION_MESSAGES.offline });
    };
    const goOnline = () => {
      setOnline(true);
      showNotice({ kind: 'success', title: CONNECTION_MESSAGES.online });
    };
    window.addEventListener('offline', goOffline);
    window.addEventListener('online', goOnline);
    return () => {
      window.removeEventListener('offline', goOffline);
      window.removeEventListener('online', goOnline);
    };
  }, []);
  return online;
}

/** A saved project goes to the front of the recent list whenever its id or name changes. */
export function useRecentProjectEntry(): void {
  useEffect(() => {
    const push = ({ project, storedRow }: StudioState) => {
      if (storedRow) recentProjects.push({ id: storedRow.id, name: project.name, updatedAt: storedRow.updatedAt });
    };
    push(studioStore.getState());
    return studioStore.subscribe((state, previous) => {
      if (state.storedRow?.id !== previous.storedRow?.id || state.project.name !== previous.project.name) push(state);
    });
  }, []);
}
