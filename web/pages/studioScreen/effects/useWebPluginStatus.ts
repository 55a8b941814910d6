import { useCallback, useSyncExternalStore } from 'react';
import { webPluginInserts, type WebPluginStatus } from '../../../services/webPlugins/webPluginInserts';

/** Where the web plug-in of an insert stands in live playback: loading, ready, failed, or not asked for. */
export function useWebPluginStatus(insertId: string): WebPluginStatus | undefined {
  const subscribe = useCallback((listener: () => void) => webPluginInserts.subscribe(listener), []);
  return useSyncExternalStore(subscribe, () => webPluginInserts.status(insertId));
}
