import { describe, expect, it } from 'vitest';
import { liveParamName, planChainUpdate } from './liveParams.ts';
import type { ChainInsert } from './types.ts';

const eq: ChainInsert = { id: 'a', type: 'eq', enabled: true, parameters: { frequency: 1000, gain: 0, q: 1 } };
const reverb: ChainInsert = {
  id: 'b',
  type: 'reverb',
  enabled: true,
  parameters: { type: 0, decay: 2, wet: 0.3 },
  wetGain: 1,
  sidechainSourceTrackId: 'kick',
};
const delay: ChainInsert = { id: 'c', type: 'delay', enabled: true, parameters: { time: 0.3, feedback: 0.3 } };
const plugin: ChainInsert = {
  id: 'p',
  type: 'external',
  enabled: true,
  parameters: { gain: 0.5 },
  external: {
    uid: 'wam:https://plugins.example.com/gain.js:Gain',
    format: 'wam',
    path: '',
    pluginId: 'Gain',
    name: 'Gain',
  },
};
const before = [eq, reverb, delay];

const withParams = (insert: ChainInsert, parameters: Record<string, unknown>): ChainInsert => ({
  ...insert,
  parameters: { ...insert.parameters, ...parameters },
});

describe('planChainUpdate', () => {
  it.each<[string, ChainInsert[], string]>([
    ['the same list', [eq, reverb, delay], 'none'],
    ['a renamed insert', [{ ...eq, name: 'Bright' }, reverb, delay], 'none'],
    ['an EQ gain move', [withParams(eq, { gain: -6 }), reverb, delay], 'write'],
    ['a reverb decay move', [eq, withParams(reverb, { decay: 4 }), delay], 'write'],
    [
      'a delay time move (the node maps it; the chain checks the node)',
      [eq, reverb, withParams(delay, { time: 0.5 })],
      'write',
    ],
    ['a reverb character change', [eq, withParams(reverb, { type: 2 }), delay], 'rebuild'],
    ['a delay feedback move (not a live parameter)', [eq, reverb, withParams(delay, { feedback: 0.5 })], 'rebuild'],
    ['a new parameter name', [withParams(eq, { extra: 1 }), reverb, delay], 'rebuild'],
    ['a removed parameter name', [{ ...eq, parameters: { frequency: 1000, gain: 0 } }, reverb, delay], 'rebuild'],
    ['a bypass', [{ ...eq, enabled: false }, reverb, delay], 'rebuild'],
    ['a type change', [{ ...eq, type: 'filter' }, reverb, delay], 'rebuild'],
    ['a reorder', [reverb, eq, delay], 'rebuild'],
    ['a removal', [eq, reverb], 'rebuild'],
    ['an addition', [eq, reverb, delay, { ...eq, id: 'd' }], 'rebuild'],
    ['a wet level change', [eq, { ...reverb, wetGain: 0.5 }, delay], 'rebuild'],
    ['a dry level appearing', [eq, { ...reverb, dryGain: 1 }, delay], 'rebuild'],
    ['a sidechain source change', [eq, { ...reverb, sidechainSourceTrackId: 'snare' }, delay], 'rebuild'],
    ['new dynamic bands', [{ ...eq, dynamicBands: [] }, reverb, delay], 'rebuild'],
  ])('%s: %s', (_name, next, kind) => {
    expect(planChainUpdate(before, next, { sidechain: true }).kind).toBe(kind);
  });

  it('lists each changed live parameter with its new value', () => {
    const next = [withParams(eq, { gain: -6, q: 2 }), withParams(reverb, { decay: 4 }), delay];
    expect(planChainUpdate(before, next, { sidechain: true })).toEqual({
      kind: 'write',
      writes: [
        { insertId: 'a', type: 'eq', name: 'gain', value: -6 },
        { insertId: 'a', type: 'eq', name: 'q', value: 2 },
        { insertId: 'b', type: 'reverb', name: 'decay', value: 4 },
      ],
    });
  });

  it('hands a plug-in parameter move to the chain as a write (the chain asks the node whether it hosts the plug-in)', () => {
    expect(planChainUpdate([plugin], [withParams(plugin, { gain: 1.5 })], { sidechain: true })).toEqual({
      kind: 'write',
      writes: [{ insertId: 'p', type: 'external', name: 'gain', value: 1.5 }],
    });
  });

  it('remembers edits of a bypassed insert without touching the graph', () => {
    const bypassed = { ...delay, enabled: false };
    expect(planChainUpdate([bypassed], [withParams(bypassed, { feedback: 0.9 })], { sidechain: true })).toEqual({
      kind: 'none',
    });
  });

  it('ignores the sidechain source on the master chain', () => {
    const next = [eq, { ...reverb, sidechainSourceTrackId: 'snare' }, delay];
    expect(planChainUpdate(before, next, { sidechain: false }).kind).toBe('none');
  });
});

describe('liveParamName', () => {
  it.each([
    ['eq', 'q', 'Q'],
    ['filter', 'resonance', 'Q'],
    ['reverb', 'decay', 'rvDecay'],
    ['convolution-reverb', 'modDepth', 'rvModDepth'],
    ['shimmer-reverb', 'decay', 'rvDecay'],
    ['shimmer-reverb', 'size', undefined],
    ['compressor', 'makeupGain', undefined],
    ['eq', 'toString', undefined],
    ['constructor', 'name', undefined],
  ])('%s.%s → %s', (type, name, param) => {
    expect(liveParamName(type, name)).toBe(param);
  });
});
