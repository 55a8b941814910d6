/**
 * Everything done to a clip's source before it is scheduled, in one order for live playback and
 * offline render alike: pitch and buffer warp (one shift, cached), then the reversed span.
 */
import { clamp } from '../math';
import { prepareReverse } from './reverse';
import { pitchShift } from './stretch/pitchShift';
import type { PcmBuffer } from './pcm';
import { PITCH_LIMIT_SEMITONES, type ClipSound, type WarpMode } from './types';
import {
  clipPlaybackRate,
  finishWarp,
  scaleClipTimes,
  warpApplies,
  warpCompensation,
  warpRatio,
  warpsBuffer,
} from './warp';

export type Shifter = (buffer: PcmBuffer, semitones: number) => Promise<PcmBuffer>;

export interface PreparedClip<C extends ClipSound> {
  buffer: PcmBuffer;
  /** The clip with its source-time fields in the prepared buffer's seconds. */
  clip: C;
  /** True when the buffer starts where the clip starts (a reversed span): play it from 0. */
  offsetApplied: boolean;
  playbackRate: number;
  /** Why pitch or warp was left out; the clip then plays unshifted and unwarped. */
  warning?: string;
}

/** Everything that changes the shifted and warped buffer, joined by "|". */
export function warpCacheKey(source: string, semitones: number, mode: WarpMode | 'off', ratio: number): string {
  return [source, semitones.toFixed(4), mode, ratio.toFixed(4)].join('|');
}

/** Shifted and warped buffers by cache key, so replaying a clip does not stretch it again. */
export class WarpCache {
  private readonly entries = new Map<string, Promise<PcmBuffer>>();

  get(key: string, make: () => Promise<PcmBuffer>): Promise<PcmBuffer> {
    let entry = this.entries.get(key);
    if (!entry) {
      entry = make();
      this.entries.set(key, entry);
      // A failure is not kept: the next playback tries again.
      entry.catch(() => this.entries.delete(key));
    }
    return entry;
  }

  clear(): void {
    this.entries.clear();
  }
}

export async function prepareClip<C extends ClipSound>(
  source: PcmBuffer,
  clip: C,
  projectBpm: number,
  cache: WarpCache,
  shift: Shifter = pitchShift,
): Promise<PreparedClip<C>> {
  const semitones = clamp(clip.pitchShift ?? 0, -PITCH_LIMIT_SEMITONES, PITCH_LIMIT_SEMITONES);
  const ratio = warpsBuffer(clip.warpMode) ? warpRatio(clip.originalBpm, projectBpm, clip.warpMode) : 1;
  const warping = warpApplies(ratio);
  let buffer = source;
  let timed = clip;
  let warning: string | undefined;
  if (semitones !== 0 || warping) {
    const mode = warping ? (clip.warpMode ?? 'off') : 'off';
    const key = warpCacheKey(clip.audioUrl ?? clip.id, semitones, mode, warping ? ratio : 1);
    try {
      buffer = await cache.get(key, async () => {
        const shifted = await shift(source, semitones + (warping ? warpCompensation(ratio) : 0));
        return warping ? finishWarp(source, shifted, ratio, mode) : shifted;
      });
      if (warping) timed = scaleClipTimes(clip, 1 / ratio);
    } catch (error) {
      warning = `Clip plays unshifted and unwarped: ${error instanceof Error ? error.message : String(error)}`;
    }
  }
  const playbackRate = clipPlaybackRate(clip, projectBpm);
  const reversal = prepareReverse(buffer, timed, playbackRate);
  return { buffer: reversal.buffer, clip: timed, offsetApplied: reversal.offsetApplied, playbackRate, warning };
}
