/**
 * Fades and crossfades written into audio (editor tools, take comping). The curves come from the
 * shared law table, bent by a tension where the law has a tensioned form.
 */
import { clamp } from '../math';
import { FADE_LAWS, fadeLaw } from './fadeLaws';
import { pcmLength, type PcmBuffer } from './pcm';
import type { FadeShape } from './types';

export interface DestructiveShape {
  curve: FadeShape;
  /** 0..1, default 0.5. */
  tension?: number;
}

const EQUAL_POWER: DestructiveShape = { curve: 'equal-power' };

export function destructiveFadeIn(shape: DestructiveShape, t: number): number {
  const law = fadeLaw(shape.curve);
  const x = clamp(t, 0, 1);
  return law.tensioned ? law.tensioned(x, clamp(shape.tension ?? 0.5, 0, 1)) : law.gain(x);
}

/**
 * Fade-out gain: amplitude-complementary (1 − fade-in) for every curve but "equal-power", which
 * is power-complementary, cos(πt/2), so a crossfade of uncorrelated audio keeps its level.
 */
export function destructiveFadeOut(shape: DestructiveShape, t: number): number {
  if (fadeLaw(shape.curve) === FADE_LAWS['equal-power']) return destructiveFadeIn(shape, 1 - clamp(t, 0, 1));
  return 1 - destructiveFadeIn(shape, t);
}

/** n gains of a fade; sample u sits at fraction u/(n − 1). */
export function fadeTable(shape: DestructiveShape, n: number, direction: 'in' | 'out'): Float32Array {
  const table = new Float32Array(Math.max(0, Math.floor(n)));
  const gain = direction === 'in' ? destructiveFadeIn : destructiveFadeOut;
  for (let u = 0; u < table.length; u++) table[u] = gain(shape, u / Math.max(1, table.length - 1));
  return table;
}

/** Multiplies the buffer's first `fadeIn` and last `fadeOut` seconds by the fade tables, in place. */
export function applyFadesInPlace(
  buffer: PcmBuffer,
  fadeIn: number,
  fadeOut: number,
  shapes: { in?: DestructiveShape; out?: DestructiveShape } = {},
): void {
  const total = pcmLength(buffer);
  const inFrames = clamp(Math.round(fadeIn * buffer.sampleRate), 0, total);
  const outFrames = clamp(Math.round(fadeOut * buffer.sampleRate), 0, total);
  const inTable = fadeTable(shapes.in ?? { curve: 'linear' }, inFrames, 'in');
  const outTable = fadeTable(shapes.out ?? { curve: 'linear' }, outFrames, 'out');
  for (const channel of buffer.channels) {
    for (let u = 0; u < inFrames; u++) channel[u] = (channel[u] as number) * (inTable[u] as number);
    const from = total - outFrames;
    for (let u = 0; u < outFrames; u++) channel[from + u] = (channel[from + u] as number) * (outTable[u] as number);
  }
}

export type CrossfadeResult = { buffer: PcmBuffer } | { error: string };

/** A followed by B, overlapping by `duration` seconds with A fading out as B fades in. */
export function crossfadeBuffers(
  a: PcmBuffer,
  b: PcmBuffer,
  duration: number,
  shapes: { out?: DestructiveShape; in?: DestructiveShape } = {},
): CrossfadeResult {
  if (a.sampleRate !== b.sampleRate) return { error: 'applyCrossfadeBuffers: sample rates must match' };
  const lengthA = pcmLength(a);
  const lengthB = pcmLength(b);
  const channels = Math.max(1, Math.min(a.channels.length, b.channels.length));
  const overlap = clamp(
    Math.round((Number.isFinite(duration) ? duration : 0) * a.sampleRate),
    0,
    Math.min(lengthA, lengthB),
  );
  const total = Math.max(1, lengthA + lengthB - overlap);
  const outTable = fadeTable(shapes.out ?? EQUAL_POWER, overlap, 'out');
  const inTable = fadeTable(shapes.in ?? EQUAL_POWER, overlap, 'in');
  const out = Array.from({ length: channels }, (_, c) => {
    const mixed = new Float32Array(total);
    const sourceA = a.channels[c];
    const sourceB = b.channels[c];
    if (sourceA) mixed.set(sourceA);
    for (let u = 0; u < overlap; u++) {
      const at = lengthA - overlap + u;
      mixed[at] = (mixed[at] as number) * (outTable[u] as number);
    }
    if (sourceB) {
      for (let u = 0; u < lengthB; u++) {
        const gain = u < overlap ? (inTable[u] as number) : 1;
        const at = lengthA - overlap + u;
        mixed[at] = (mixed[at] as number) + (sourceB[u] as number) * gain;
      }
    }
    return mixed;
  });
  return { buffer: { sampleRate: a.sampleRate, channels: out } };
}
