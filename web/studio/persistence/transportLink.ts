/**
 * What opening and saving need from the transport. The transport registers itself here while it
 * exists; until then a project's loop region is read and written as stored, and nothing is
 * stopped or decoded ahead.
 */
import type { LoopRegion } from '../model/types';

export interface TransportLink {
  isPlaying(): boolean;
  stop(): void;
  /** Takes a stored loop region (null clears it) and returns the normalised value the transport keeps. */
  setLoopRegion(stored: unknown): LoopRegion | null;
  loopRegion(): LoopRegion | null;
  /** Decodes these addresses ahead of playback. */
  prefetch(urls: string[]): void;
}

let link: TransportLink | null = null;

export function setTransportLink(next: TransportLink | null): void {
  link = next;
}

export function transportLink(): TransportLink | null {
  return link;
}
