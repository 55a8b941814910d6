/** The fades a track's clips play with: their own, widened into equal-power crossfades where clips overlap. */
import type { ClipSound, FadeShape } from './types';

export interface EffectiveFades {
  fadeIn: number;
  fadeOut: number;
  fadeInShape: FadeShape;
  fadeOutShape: FadeShape;
}

const length = (value: number) => (Number.isFinite(value) && value > 0 ? value : 0);

/** Clamps both fades to the duration and scales them down together when they overlap. */
export function fitFadeLengths(fadeIn: number, fadeOut: number, duration: number): { fadeIn: number; fadeOut: number } {
  let fi = Math.min(length(fadeIn), duration);
  let fo = Math.min(length(fadeOut), duration);
  if (fi + fo > duration && fi + fo > 0) {
    const scale = duration / (fi + fo);
    fi *= scale;
    fo *= scale;
  }
  return { fadeIn: fi, fadeOut: fo };
}

/** Effective fades of every playable clip of one track, by clip id. */
export function effectiveFades(clips: readonly ClipSound[]): Map<string, EffectiveFades> {
  const playable = clips
    .filter((c) => !c.muted && Number.isFinite(c.startTime) && c.duration > 0)
    .sort((a, b) => a.startTime - b.startTime);
  const fades = playable.map((c) => ({
    fadeIn: length(c.fadeIn),
    fadeOut: length(c.fadeOut),
    fadeInShape: c.fadeInShape ?? 'linear',
    fadeOutShape: c.fadeOutShape ?? 'linear',
  }));
  playable.forEach((a, i) => {
    const aEnd = a.startTime + a.duration;
    for (let j = i + 1; j < playable.length; j++) {
      const b = playable[j] as ClipSound;
      if (b.startTime >= aEnd) break;
      const overlap = Math.min(aEnd, b.startTime + b.duration) - b.startTime;
      if (overlap <= 0) continue;
      const fa = fades[i] as EffectiveFades;
      const fb = fades[j] as EffectiveFades;
      fa.fadeOut = Math.max(fa.fadeOut, overlap);
      fa.fadeOutShape = 'equal-power';
      fb.fadeIn = Math.max(fb.fadeIn, overlap);
      fb.fadeInShape = 'equal-power';
    }
  });
  return new Map(
    playable.map((c, i) => {
      const f = fades[i] as EffectiveFades;
      return [c.id, { ...f, ...fitFadeLengths(f.fadeIn, f.fadeOut, c.duration) }];
    }),
  );
}
