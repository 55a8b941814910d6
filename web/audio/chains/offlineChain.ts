import { buildEffectNode } from '../effects/buildEffectNode.ts';
import { registerWorklets } from '../worklets/registerWorklets.ts';
import { insertBlend } from './blend.ts';
import { isNativeInsert } from './externalLanes.ts';
import { wireInserts } from './insertGraph.ts';
import type { ChainInsert, EffectNodeBuilder, ExternalRef } from './types.ts';

export interface NativeRenderRequest {
  insert: ChainInsert & { external: ExternalRef };
  /** Planar input, one array per channel; the reply has as many frames, lined up with them. */
  channels: Float32Array[];
  sampleRate: number;
}

export type NativeRenderOutcome = { ok: true; channels: Float32Array[] } | { ok: false; error: string };

/** Renders audio through one native plug-in (the desktop host), latency already compensated. */
export type NativeInsertRenderer = (request: NativeRenderRequest) => Promise<NativeRenderOutcome>;

export type ChainRenderOutcome = { ok: true; buffer: AudioBuffer } | { ok: false; error: string };

export interface ChainRenderOptions {
  renderNative: NativeInsertRenderer;
  build?: EffectNodeBuilder;
  /** Channels of the web segments' output (default 2: a mono input comes out on both sides). */
  channels?: number;
}

/** Consecutive inserts that run in Web Audio, or one native plug-in insert. */
export type ChainSegment =
  { lane: 'web'; inserts: ChainInsert[] } | { lane: 'native'; insert: ChainInsert & { external: ExternalRef } };

/** The enabled inserts of a list cut at each native plug-in insert. */
export function chainSegments(inserts: readonly ChainInsert[]): ChainSegment[] {
  const segments: ChainSegment[] = [];
  for (const insert of inserts) {
    if (!insert.enabled) continue;
    const last = segments[segments.length - 1];
    if (isNativeInsert(insert))
      segments.push({ lane: 'native', insert: insert as ChainInsert & { external: ExternalRef } });
    else if (last?.lane === 'web') last.inserts.push(insert);
    else segments.push({ lane: 'web', inserts: [insert] });
  }
  return segments;
}

function channelsOf(buffer: AudioBuffer): Float32Array[] {
  return Array.from({ length: buffer.numberOfChannels }, (_, c) => buffer.getChannelData(c).slice());
}

function bufferOf(channels: readonly Float32Array[], length: number, sampleRate: number): AudioBuffer {
  const buffer = new AudioBuffer({ numberOfChannels: Math.max(1, channels.length), length, sampleRate });
  channels.forEach((channel, c) => buffer.copyToChannel(channel.subarray(0, length) as Float32Array<ArrayBuffer>, c));
  return buffer;
}

async function renderWebSegment(
  input: AudioBuffer,
  inserts: readonly ChainInsert[],
  build: EffectNodeBuilder,
  channels: number,
): Promise<AudioBuffer> {
  const audio = new OfflineAudioContext({
    numberOfChannels: channels,
    length: input.length,
    sampleRate: input.sampleRate,
  });
  await registerWorklets(audio);
  const source = new AudioBufferSourceNode(audio, { buffer: input });
  const graph = wireInserts(audio, inserts, { build, impulseCache: new Map() });
  source.connect(graph.entry);
  graph.tail.connect(audio.destination);
  source.start();
  return audio.startRendering();
}

/** The plug-in's output, blended with its input as the live chain blends it. */
async function renderNativeSegment(
  input: AudioBuffer,
  insert: ChainInsert & { external: ExternalRef },
  renderNative: NativeInsertRenderer,
): Promise<ChainRenderOutcome> {
  const dry = channelsOf(input);
  const outcome = await renderNative({ insert, channels: channelsOf(input), sampleRate: input.sampleRate });
  if (!outcome.ok) return outcome;
  const blend = insertBlend(insert);
  const mixed = outcome.channels.map((channel, c) => {
    const out = new Float32Array(input.length);
    out.set(channel.subarray(0, input.length));
    if (blend.kind === 'parallel') {
      const source = dry[Math.min(c, dry.length - 1)]!;
      for (let i = 0; i < out.length; i++) out[i] = blend.wet * out[i]! + blend.dry * source[i]!;
    }
    return out;
  });
  return { ok: true, buffer: bufferOf(mixed, input.length, input.sampleRate) };
}

/**
 * Renders audio through an insert list offline, as the live chain plays it but with native
 * plug-ins applied: web segments through the effect builders in an OfflineAudioContext, each native
 * insert through the given renderer (CLAP and VST3 alike). Sidechain keys are not part of an
 * offline render of one chain: a keyed insert renders unkeyed. The output has the input's length.
 */
export async function renderInsertChain(
  input: AudioBuffer,
  inserts: readonly ChainInsert[],
  options: ChainRenderOptions,
): Promise<ChainRenderOutcome> {
  const build = options.build ?? buildEffectNode;
  let buffer = input;
  for (const segment of chainSegments(inserts)) {
    if (segment.lane === 'web') {
      buffer = await renderWebSegment(buffer, segment.inserts, build, options.channels ?? 2);
    } else {
      const outcome = await renderNativeSegment(buffer, segment.insert, options.renderNative);
      if (!outcome.ok) return outcome;
      buffer = outcome.buffer;
    }
  }
  return { ok: true, buffer };
}
