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
