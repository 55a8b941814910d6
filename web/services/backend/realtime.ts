/** Realtime channels on the one backend client (presence and broadcasts of a live session). */
import type { RealtimeChannel, RealtimeChannelOptions } from '@supabase/supabase-js';
import { backendClient } from './client';

export type { RealtimeChannel };

/** Throws BackendNotConfiguredError when this build has no backend. */
export function openChannel(name: string, options: RealtimeChannelOptions): RealtimeChannel {
  return backendClient().channel(name, options);
}

export async function closeChannel(channel: RealtimeChannel): Promise<void> {
  await backendClient().removeChannel(channel);
}

/**
 * One look at the live-update connection: how many channels are open and whether the socket is
 * connected. A build without a backend has no channels.
 */
export function liveConnection(): { channels: number; connected: boolean | undefined } {
  let realtime: ReturnType<typeof backendClient>['realtime'];
  try {
    realtime = backendClient().realtime;
  } catch {
    return { channels: 0, connected: undefined };
  }
  const connected = typeof realtime.isConnected === 'function' ? realtime.isConnected() : undefined;
  return { channels: realtime.getChannels().length, connected };
}
