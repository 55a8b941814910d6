import { clamp } from '../math.ts';
import type { ChainInsert } from './types.ts';

/**
 * How an insert's output meets its input. A serial insert is wet only: the effect's output alone.
 * A parallel blend exists only when the insert carries a wet or a dry level, and then gives
 * wet × effect(input) + dry × input. Live chains and offline renders both read it here, so the
 * sliders, the live graph and the rendered file agree.
 */
export type Blend = { kind: 'serial' } | { kind: 'parallel'; wet: number; dry: number };

/** 0..1; a value that is not a finite number reads as 1. */
export function clamp01(value: number): number {
  return Number.isFinite(value) ? clamp(value, 0, 1) : 1;
}

export function insertBlend(insert: Pick<ChainInsert, 'wetGain' | 'dryGain'>): Blend {
  if (insert.wetGain === undefined && insert.dryGain === undefined) return { kind: 'serial' };
  return { kind: 'parallel', wet: clamp01(insert.wetGain ?? 1), dry: clamp01(insert.dryGain ?? 0) };
}
