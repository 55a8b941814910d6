import type { ChainInsert } from './types.ts';

export const AUDIO_UNIT_REFUSAL = 'Audio Unit hosting is not built yet.';

/**
 * Where an external insert's plug-in runs: "native" plug-ins (CLAP, VST3) in the desktop host,
 * heard on bounce, freeze and export; "web" ones (Web Audio Modules) inside the page's own graph.
 */
export type ExternalLane = { lane: 'native' } | { lane: 'web' } | { lane: 'none'; reason: string };

export function externalLane(format: string): ExternalLane {
  switch (format) {
    case 'clap':
    case 'vst3':
      return { lane: 'native' };
    case 'wam':
      return { lane: 'web' };
    case 'au':
      return { lane: 'none', reason: AUDIO_UNIT_REFUSAL };
    default:
      return { lane: 'none', reason: `Plugins of the format "${format}" cannot be loaded.` };
  }
}

/** An insert whose plug-in the desktop host renders offline: live it passes audio unchanged. */
export function isNativeInsert(insert: ChainInsert): boolean {
  return (
    insert.type === 'external' &&
    insert.external !== undefined &&
    externalLane(insert.external.format).lane === 'native'
  );
}
