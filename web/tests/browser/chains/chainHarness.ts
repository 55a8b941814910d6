import { buildEffectNode } from '../../../audio/effects/buildEffectNode';
import { effectDefaults } from '../../../audio/effects/effectRegistry';
import { InsertChain } from '../../../audio/chains/insertChain';
import type { ChainInsert, EffectNodeBuilder, KeySourceResolver } from '../../../audio/chains/types';
import { registerWorklets } from '../../../audio/worklets/registerWorklets';

export const SAMPLE_RATE = 48_000;

/** A change made to the chain while it plays, at a render-quantum boundary. */
export interface ChainChange {
  time: number;
  apply(chain: InsertChain): void;
}

export interface ChainRenderOptions {
  changes?: ChainChange[];
  build?: EffectNodeBuilder;
  resolveKey?: KeySourceResolver;
}

export function bufferOf(channels: readonly Float32Array[], sampleRate = SAMPLE_RATE): AudioBuffer {
  const buffer = new AudioBuffer({ numberOfChannels: channels.length, length: channels[0]?.length ?? 0, sampleRate });
  channels.forEach((channel, c) => buffer.copyToChannel(channel as Float32Array<ArrayBuffer>, c));
  return buffer;
}

/** Plays input channels through a live `InsertChain` in an OfflineAudioContext; returns the stereo output. */
export async function playThroughChain(
  input: readonly Float32Array[],
  inserts: readonly ChainInsert[],
  options: ChainRenderOptions = {},
): Promise<{ chain: InsertChain; output: [Float32Array, Float32Array] }> {
  const length = input[0]?.length ?? 0;
  const audio = new OfflineAudioContext({ numberOfChannels: 2, length, sampleRate: SAMPLE_RATE });
  await registerWorklets(audio);
  const source = new AudioBufferSourceNode(audio, { buffer: bufferOf(input) });
  const chain = new InsertChain(audio, source, audio.destination, options.build ?? buildEffectNode, options.resolveKey);
  chain.setEffects(inserts);
  for (const change of options.changes ?? []) {
    void audio.suspend(change.time).then(() => {
      change.apply(chain);
      return audio.resume();
    });
  }
  source.start();
  const rendered = await audio.startRendering();
  return { chain, output: [rendered.getChannelData(0), rendered.getChannelData(1)] };
}

export function sine(frequency: number, seconds: number, amplitude = 0.5): Float32Array<ArrayBuffer> {
  return Float32Array.from(
    { length: Math.round(seconds * SAMPLE_RATE) },
    (_, i) => amplitude * Math.sin((2 * Math.PI * frequency * i) / SAMPLE_RATE),
  );
}

let counter = 0;

/** An insert as the chain editor makes one: the type's defaults, then the given values; wet only. */
export function insert(
  type: string,
  parameters: Record<string, unknown> = {},
  extra: Partial<ChainInsert> = {},
): ChainInsert {
  counter += 1;
  return {
    id: `effect-${counter}`,
    name: type,
    type,
    enabled: true,
    parameters: { ...effectDefaults(type), ...parameters },
    wetGain: 1,
    ...extra,
  };
}

export const dbOf = (ratio: number) => 20 * Math.log10(ratio);

/** The largest jump between neighbouring samples. */
export function largestStep(signal: Float32Array, from = 1, to = signal.length): number {
  let max = 0;
  for (let i = Math.max(1, from); i < to; i++) max = Math.max(max, Math.abs((signal[i] ?? 0) - (signal[i - 1] ?? 0)));
  return max;
}
