import { isFiniteNumber } from './defaults';
import type { Clip } from './types';
import { clamp } from '../../audio/math';

const RATE_MODES = new Set(['beats', 'repitch']);

/**
 * Source seconds played per timeline second: 1/`timeStretch`, times the warp ratio for the
 * modes that warp by playback rate. Offsets count source seconds, so every cut of a clip
 * advances its offset by timeline seconds × this rate and the audio plays on seamlessly.
 */
export function clipPlaybackRate(
  clip: Pick<Clip, 'timeStretch' | 'warpMode' | 'originalBpm'>,
  projectBpm: number,
): number {
  const stretch = clip.timeStretch;
  let rate = isFiniteNumber(stretch) && stretch > 0 ? 1 / stretch : 1;
  const { warpMode, originalBpm } = clip;
  if (
    warpMode &&
    RATE_MODES.has(warpMode) &&
    isFiniteNumber(originalBpm) &&
    originalBpm > 0 &&
    isFiniteNumber(projectBpm) &&
    projectBpm > 0
  ) {
    rate *= projectBpm / originalBpm;
  }
  return rate === 1 ? 1 : clamp(rate, 0.1, 4);
}

export function clipEnd(clip: Pick<Clip, 'startTime' | 'duration'>): number {
  return clip.startTime + clip.duration;
}
