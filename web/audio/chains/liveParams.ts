import type { ChainInsert } from './types.ts';

const REVERB_LIVE = Object.fromEntries(
  [
    'wet',
    'dry',
    'size',
    'decay',
    'damping',
    'diffusion',
    'predelay',
    'lowCut',
    'highCut',
    'modDepth',
    'modRate',
    'width',
    'early',
    'freeze',
  ].map((name) => [name, `rv${name[0]!.toUpperCase()}${name.slice(1)}`]),
);

/**
 * Per effect type, the parameters a playing chain writes in place, and the audio parameter of the
 * built node each one drives. Automation lanes find their effect parameters here too.
 */
export const LIVE_PARAM_MAP: Readonly<Record<string, Readonly<Record<string, string>>>> = {
  eq: { frequency: 'frequency', gain: 'gain', q: 'Q' },
  delay: { time: 'delayTime' },
  compressor: { threshold: 'threshold', knee: 'knee', ratio: 'ratio', attack: 'attack', release: 'release' },
  filter: { frequency: 'frequency', resonance: 'Q' },
  limiter: { threshold: 'threshold', release: 'release' },
  'noise-gate': { threshold: 'threshold', attack: 'attack', release: 'release' },
  reverb: REVERB_LIVE,
  'convolution-reverb': REVERB_LIVE,
  'shimmer-reverb': { decay: 'rvDecay' },
};

/** The audio parameter name `LIVE_PARAM_MAP` gives an effect parameter, if any. */
export function liveParamName(type: string, parameter: string): string | undefined {
  const names = Object.hasOwn(LIVE_PARAM_MAP, type) ? LIVE_PARAM_MAP[type]! : undefined;
  return names && Object.hasOwn(names, parameter) ? names[parameter] : undefined;
}

/** One in-place write: the parameter `name` of the insert at `index` moves to `value`. */
export interface ParamWrite {
  insertId: string;
  type: string;
  name: string;
  value: unknown;
}

/**
 * What a new insert list asks of a live chain: nothing, in-place writes, or a rebuild. Writes are
 * possible only when the lists match position by position in id, type, enabled flag, blend levels
 * (and, on track chains, the sidechain source), hold the same parameter names, every changed
 * parameter is one `LIVE_PARAM_MAP` names, and nothing else of the insert changed.
 */
export type ChainUpdate = { kind: 'none' } | { kind: 'write'; writes: ParamWrite[] } | { kind: 'rebuild' };

const SHAPE_FIELDS = ['id', 'type', 'enabled', 'wetGain', 'dryGain'] as const;

function sameNames(a: Readonly<Record<string, unknown>>, b: Readonly<Record<string, unknown>>): boolean {
  const names = Object.keys(a);
  return names.length === Object.keys(b).length && names.every((name) => Object.hasOwn(b, name));
}

export function planChainUpdate(
  previous: readonly ChainInsert[],
  next: readonly ChainInsert[],
  options: { sidechain: boolean },
): ChainUpdate {
  if (previous.length !== next.length) return { kind: 'rebuild' };
  const writes: ParamWrite[] = [];
  for (let i = 0; i < next.length; i++) {
    const before = previous[i]!;
    const after = next[i]!;
    if (SHAPE_FIELDS.some((field) => !Object.is(before[field], after[field]))) return { kind: 'rebuild' };
    if (options.sidechain && before.sidechainSourceTrackId !== after.sidechainSourceTrackId) return { kind: 'rebuild' };
    if (before.dynamicBands !== after.dynamicBands || before.external !== after.external) return { kind: 'rebuild' };
    if (!sameNames(before.parameters, after.parameters)) return { kind: 'rebuild' };
    for (const [name, value] of Object.entries(after.parameters)) {
      if (Object.is(before.parameters[name], value)) continue;
      // A bypassed insert has no node: its edits only need remembering.
      if (!after.enabled) continue;
      // A plug-in's parameters go to the plug-in; the chain finds out whether its node hosts one.
      if (after.type !== 'external' && !liveParamName(after.type, name)) return { kind: 'rebuild' };
      writes.push({ insertId: after.id, type: after.type, name, value });
    }
  }
  return writes.length > 0 ? { kind: 'write', writes } : { kind: 'none' };
}
