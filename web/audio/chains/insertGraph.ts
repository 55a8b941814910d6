import { effectDefaults } from '../effects/effectRegistry.ts';
import type { EffectBuildContext } from '../effects/graph.ts';
import { insertBlend } from './blend.ts';
import { duckerSettings, SidechainDucker } from './sidechain.ts';
import type { ChainInsert, EffectNodeBuilder, KeySourceResolver } from './types.ts';
import { warnOnce } from '../warnOnce.ts';

/** The graph of one insert list: audio enters at `entry` and leaves from `tail`. */
export interface InsertGraph {
  entry: GainNode;
  tail: AudioNode;
  /** The built effect node of each enabled insert, by insert id. */
  nodes: Map<string, AudioNode>;
  /** Every node the graph made, effect and auxiliary, for disconnecting. */
  owned: AudioNode[];
  duckers: SidechainDucker[];
  /** Oscillators the builders started, stopped when the graph goes. */
  lfos: OscillatorNode[];
}

export interface WireOptions {
  build: EffectNodeBuilder;
  impulseCache: Map<string, AudioBuffer>;
  /** Track chains key sidechained inserts through it; the master chain and offline renders have none. */
  resolveKey?: KeySourceResolver;
}

/** One line per stored insert whose parameters are missing or not numbers: they play at their defaults. */
function reportBadParameters(insert: ChainInsert): void {
  const stored = insert.parameters;
  const missing = Object.keys(effectDefaults(insert.type)).filter((name) => !Object.hasOwn(stored, name));
  const unusable = Object.keys(stored).filter((name) => {
    const value = stored[name];
    return typeof value !== 'number' || !Number.isFinite(value);
  });
  if (missing.length === 0 && unusable.length === 0) return;
  const faults = [
    ...(missing.length > 0 ? [`no value for ${missing.join(', ')}`] : []),
    ...(unusable.length > 0 ? [`unusable values for ${unusable.join(', ')}`] : []),
  ];
  warnOnce(
    `parameters:${insert.id}:${faults.join(';')}`,
    `Effect "${insert.name ?? insert.type}" (${insert.id}) has ${faults.join(' and ')}; playing them at their defaults`,
  );
}

function keyNode(insert: ChainInsert, resolveKey: KeySourceResolver | undefined): AudioNode | undefined {
  const trackId = insert.sidechainSourceTrackId;
  if (trackId === undefined || !resolveKey) return undefined;
  const key = resolveKey(trackId);
  if (!key) {
    warnOnce(
      `sidechain:${insert.id}:${trackId}`,
      `Effect "${insert.name ?? insert.type}" (${insert.id}) is keyed by track ${trackId}, which does not exist; playing it unkeyed`,
    );
  }
  return key;
}

/**
 * Wires the enabled inserts of a list in order from a fresh entry gain. Each insert either follows
 * the previous one (serial), or is blended with its own input (parallel), or, having no input (a
 * web instrument plug-in), is summed with it. A sidechained insert is followed by a ducker keyed by
 * its source track. An insert whose builder throws is left out; the chain plays on without it.
 */
export function wireInserts(
  audio: BaseAudioContext,
  inserts: readonly ChainInsert[],
  options: WireOptions,
): InsertGraph {
  const entry = new GainNode(audio);
  const graph: InsertGraph = { entry, tail: entry, nodes: new Map(), owned: [entry], duckers: [], lfos: [] };
  const gain = (value = 1) => {
    const node = new GainNode(audio, { gain: value });
    graph.owned.push(node);
    return node;
  };
  for (const insert of inserts) {
    if (!insert.enabled) continue;
    reportBadParameters(insert);
    const context: EffectBuildContext = { impulseCache: options.impulseCache, chorusLFOs: graph.lfos };
    let node: AudioNode;
    try {
      node = options.build(insert, audio, context);
    } catch (error) {
      warnOnce(
        `build:${insert.id}`,
        `Effect "${insert.name ?? insert.type}" (${insert.id}) could not be built; skipping it`,
        error,
      );
      continue;
    }
    graph.nodes.set(insert.id, node);
    graph.owned.push(node);
    const prev = graph.tail;
    let tail: AudioNode = node;
    const key = keyNode(insert, options.resolveKey);
    if (key) {
      const ducker = new SidechainDucker(audio, key, duckerSettings(insert.parameters));
      graph.duckers.push(ducker);
      tail = node.connect(ducker.node);
    }
    const blend = insertBlend(insert);
    if (node.numberOfInputs === 0) {
      const sum = gain();
      prev.connect(sum);
      tail.connect(sum);
      graph.tail = sum;
    } else if (blend.kind === 'parallel') {
      const sum = gain();
      prev.connect(node);
      tail.connect(gain(blend.wet)).connect(sum);
      prev.connect(gain(blend.dry)).connect(sum);
      graph.tail = sum;
    } else {
      prev.connect(node);
      graph.tail = tail;
    }
  }
  return graph;
}

/** Takes a graph apart: its nodes disconnected (meters unregister), its duckers and oscillators stopped. */
export function disposeInsertGraph(graph: InsertGraph): void {
  for (const ducker of graph.duckers) ducker.dispose();
  for (const node of graph.owned) node.disconnect();
  for (const lfo of graph.lfos) {
    try {
      lfo.stop();
    } catch {
      // Already stopped.
    }
    lfo.disconnect();
  }
}
