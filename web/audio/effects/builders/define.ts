import type { EffectBuildContext } from '../graph.ts';
import { readParams, type ParamTable, type ParamValues } from '../params.ts';

/** The parts of an effect insert a builder reads. */
export interface BuildableInsert {
  id: string;
  type: string;
  parameters?: Readonly<Record<string, unknown>>;
  dynamicBands?: readonly unknown[];
}

export interface EffectBuilder {
  params: ParamTable;
  build(audio: BaseAudioContext, insert: BuildableInsert, context: EffectBuildContext): AudioNode;
}

/**
 * Ties a build function to its parameter table: the function only ever sees values that took the
 * table's default when missing or not finite and were then clamped to its range.
 */
export function defineEffect<T extends ParamTable>(
  params: T,
  build: (
    audio: BaseAudioContext,
    p: ParamValues<T>,
    insert: BuildableInsert,
    context: EffectBuildContext,
  ) => AudioNode,
): EffectBuilder {
  return {
    params,
    build: (audio, insert, context) => build(audio, readParams(insert.parameters, params), insert, context),
  };
}
