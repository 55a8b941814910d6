import { gatedImpulse, impulseChannels, impulseKey, normaliseImpulseShape, type ImpulseShape } from './impulses.ts';

/** Generated impulses kept per build context; rebuilding a chain reuses them. */
export const IMPULSE_CACHE_LIMIT = 20;

export function toAudioBuffer(audio: BaseAudioContext, channels: readonly Float32Array[]): AudioBuffer {
  const buffer = new AudioBuffer({
    numberOfChannels: channels.length,
    length: channels[0]!.length,
    sampleRate: audio.sampleRate,
  });
  channels.forEach((channel, c) => buffer.copyToChannel(channel as Float32Array<ArrayBuffer>, c));
  return buffer;
}

/** The cached stereo impulse for a shape, generated on a miss (evicting the oldest when full). */
export function impulseBuffer(
  audio: BaseAudioContext,
  shape: Partial<ImpulseShape>,
  cache: Map<string, AudioBuffer>,
): AudioBuffer {
  const normal = normaliseImpulseShape(shape);
  const key = impulseKey(normal, audio.sampleRate);
  const cached = cache.get(key);
  if (cached) return cached;
  const buffer = toAudioBuffer(audio, impulseChannels(normal, audio.sampleRate));
  if (cache.size >= IMPULSE_CACHE_LIMIT) cache.delete(cache.keys().next().value!);
  cache.set(key, buffer);
  return buffer;
}

/** A ConvolverNode holding the (cached) generated impulse. */
export function generateImpulse(
  audio: BaseAudioContext,
  shape: Partial<ImpulseShape>,
  cache: Map<string, AudioBuffer>,
): ConvolverNode {
  return new ConvolverNode(audio, { buffer: impulseBuffer(audio, shape, cache) });
}

/** A ConvolverNode with a private copy of a cached impulse, cut after `holdSeconds`. */
export function gatedConvolver(audio: BaseAudioContext, source: AudioBuffer, holdSeconds: number): ConvolverNode {
  const channels = Array.from({ length: source.numberOfChannels }, (_, c) => source.getChannelData(c));
  return new ConvolverNode(audio, {
    buffer: toAudioBuffer(audio, gatedImpulse(channels, holdSeconds, audio.sampleRate)),
  });
}
