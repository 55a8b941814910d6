import type { BuildableInsert } from '../effects/buildEffectNode.ts';
import type { EffectBuildContext } from '../effects/graph.ts';

/** Which plug-in an "external" insert stands for: the identifying part of a scanned plug-in. */
export interface ExternalRef {
  uid: string;
  format: string;
  path: string;
  pluginId: string;
  name: string;
  vendor?: string;
}

/** The parts of an effect insert a live chain or an offline chain render reads. */
export interface ChainInsert extends BuildableInsert {
  name?: string;
  enabled: boolean;
  parameters: Readonly<Record<string, unknown>>;
  wetGain?: number;
  dryGain?: number;
  sidechainSourceTrackId?: string;
  external?: ExternalRef;
}

/** Builds one insert's audio graph (`buildEffectNode`, or a caller's own for tests and plug-ins). */
export type EffectNodeBuilder = (
  insert: ChainInsert,
  audio: BaseAudioContext,
  context: EffectBuildContext,
) => AudioNode;

/** Maps a track id to the output node of that track's channel strip, or nothing. */
export type KeySourceResolver = (trackId: string) => AudioNode | undefined;

/** A built node that hosts a plug-in takes its parameter moves itself: plain values by parameter id. */
export interface PluginParameterHost {
  writePluginParameter(id: string, value: number): boolean;
}

export function isPluginParameterHost(node: unknown): node is PluginParameterHost {
  return typeof (node as Partial<PluginParameterHost> | undefined)?.writePluginParameter === 'function';
}
