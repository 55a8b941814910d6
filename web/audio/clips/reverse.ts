/** A reversed clip plays its own span of the source backwards, cut out and reversed before playback. */
import type { PcmBuffer } from './pcm';
import { pcmLength } from './pcm';

export interface Reversal {
  buffer: PcmBuffer;
  /** True when the buffer is the clip's span already: play it from its beginning. */
  offsetApplied: boolean;
}

/**
 * The clip's span of the source, reversed: from `offset` for duration × playback rate source
 * seconds (the rest of the source when the duration is unknown).
 */
export function prepareReverse(
  buffer: PcmBuffer,
  clip: { reversed?: boolean; offset?: number; duration: number },
  playbackRate: number,
): Reversal {
  if (!clip.reversed) return { buffer, offsetApplied: false };
  const { sampleRate } = buffer;
  const total = pcmLength(buffer);
  const startSeconds = Math.max(0, clip.offset ?? 0);
  const span = clip.duration > 0 ? clip.duration * playbackRate : total / sampleRate - startSeconds;
  const start = Math.floor(startSeconds * sampleRate);
  if (start >= total || !(span > 0)) return { buffer, offsetApplied: false };
  const end = Math.min(total, start + Math.max(1, Math.ceil(span * sampleRate)));
  const channels = buffer.channels.map((channel) => channel.slice(start, end).reverse());
  return { buffer: { sampleRate, channels }, offsetApplied: true };
}
