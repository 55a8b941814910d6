import { describe, expect, it } from 'vitest';
import { EFFECT_PRESETS } from '../../audio/effects/effectPresets';
import { effectDefaults } from '../../audio/effects/effectRegistry';
import type { PluginInfo } from '../../services/native/pluginRecords';
import { projectWith } from '../../tests/support/testProject';
import type { EffectInsert, Project } from '../model/types';
import {
  DRY_GAIN,
  WET_GAIN,
  addBuiltInEffect,
  addExternalEffect,
  addPresetEffect,
  effectBlend,
  effectChain,
  insertNameForType,
  loadSavedChain,
  pasteEffect,
  recallSnapshot,
  removeEffect,
  reorderEffects,
  savedEffectsOf,
  setEffectParameter,
  takeSnapshot,
  toggleEffectBypass,
  updateDynamicBand,
  type ChainOwner,
} from './effectChain';
import { DEFAULT_DYNAMIC_BANDS } from '../../audio/effects/effectParams';
import { applyOutcome, isRefusal, type Outcome } from './outcome';

const NOW = 1_700_000_000_000;
const track: ChainOwner = { trackId: 'track-a' };

const insert = (id: string, type = 'eq', over: Partial<EffectInsert> = {}): EffectInsert => ({
  id,
  name: id,
  type,
  enabled: true,
  parameters: effectDefaults(type),
  ...over,
});

const base = projectWith([{ id: 'track-a', name: 'Vox', effects: [insert('fx-1'), insert('fx-2', 'compressor')] }], {
  bpm: 96,
  masterEffects: [insert('fx-m', 'limiter')],
});

function apply(project: Project, outcome: Outcome): Project {
  if (isRefusal(outcome)) throw new Error(`refused: ${outcome.refused}`);
  return applyOutcome(project, outcome);
}

function chainOf(project: Project, owner: ChainOwner = track): EffectInsert[] {
  const chain = effectChain(project, owner);
  if (!chain) throw new Error('no such chain');
  return chain;
}

function at<T>(list: readonly T[], index: number): T {
  const item = list.at(index);
  if (item === undefined) throw new Error(`nothing at ${index}`);
  return item;
}

function preset(id: string) {
  return at(
    EFFECT_PRESETS.filter((p) => p.id === id),
    0,
  );
}

describe('adding inserts', () => {
  it('adds a built-in type wet only, with its registry defaults, to a track or the master', () => {
    const outcome = addBuiltInEffect(base, track, 'multiband-compressor', NOW);
    expect(outcome).toMatchObject({ description: 'Add Multiband Comp' });
    const added = at(chainOf(apply(base, outcome)), 2);
    expect(added).toEqual({
      id: `effect-${NOW}`,
      name: 'Multiband compressor',
      type: 'multiband-compressor',
      enabled: true,
      parameters: effectDefaults('multiband-compressor'),
      wetGain: 1,
    });
    // No dry path: the live chain hears the effect alone.
    expect(effectBlend(added)).toEqual({ wet: 1, dry: 0 });
    const master = chainOf(apply(base, addBuiltInEffect(base, 'master', 'eq', NOW)), 'master');
    expect(master.map((fx) => fx.type)).toEqual(['limiter', 'eq']);
  });

  it.each([
    ['noise-gate', 'Noise gate'],
    ['multiband-compressor', 'Multiband compressor'],
    ['eq', 'Eq'],
    ['convolution-reverb', 'Convolution reverb'],
  ])('names a new %s insert %s', (type, name) => {
    expect(insertNameForType(type)).toBe(name);
  });

  it('does nothing for an unknown type, an unknown track or an unknown plug-in', () => {
    expect(addBuiltInEffect(base, track, 'toString', NOW)).toEqual({ refused: null });
    expect(addBuiltInEffect(base, { trackId: 'gone' }, 'eq', NOW)).toEqual({ refused: null });
    expect(addExternalEffect(base, track, [], 'clap:x', NOW)).toEqual({ refused: null });
  });

  it('gives a preset applied twice in one millisecond two distinct ids', () => {
    const air = preset('eq-air');
    const once = apply(base, addPresetEffect(base, track, air, NOW));
    const twice = apply(once, addPresetEffect(once, track, air, NOW));
    const ids = chainOf(twice).map((fx) => fx.id);
    expect(ids.slice(2)).toEqual([`effect-${NOW}`, `effect-${NOW + 1}`]);
    expect(at(chainOf(twice), 3)).toMatchObject({
      name: 'Air',
      type: 'eq',
      parameters: { frequency: 12000, gain: 4, q: 0.5 },
    });
    expect(at(chainOf(twice), 3)).not.toHaveProperty('dryGain');
  });

  it('gives a tempo-synced delay preset the project tempo, and leaves free ones alone', () => {
    const dotted = preset('delay-dotted');
    const added = at(chainOf(apply(base, addPresetEffect(base, track, dotted, NOW))), 2);
    expect(added.parameters).toEqual({ time: 0.375, feedback: 0.4, wet: 0.2, pingPong: 1, syncBpm: 96 });
    expect(dotted.parameters.syncBpm).toBe(1);
  });

  it('adds a catalogue plug-in with its defaults, latency and identifying fields', () => {
    const plugin: PluginInfo = {
      uid: 'clap:/usr/lib/clap/x.clap:com.x.gain',
      format: 'clap',
      path: '/usr/lib/clap/x.clap',
      pluginId: 'com.x.gain',
      name: 'X Gain',
      vendor: 'X',
      version: '1.0',
      features: ['audio-effect'],
      audioInputs: 2,
      audioOutputs: 2,
      inputPorts: [],
      outputPorts: [],
      isInstrument: false,
      latencySamples: 64,
      params: [
        { id: '0', name: 'Gain', module: '', min: -24, max: 24, default: -3, unbounded: false, stepped: false },
        { id: '7', name: 'Mode', module: '', min: 0, max: 2, default: 1, unbounded: false, stepped: true },
      ],
    };
    const added = at(chainOf(apply(base, addExternalEffect(base, track, [plugin], plugin.uid, NOW))), 2);
    expect(added).toEqual({
      id: `effect-${NOW}`,
      name: 'X Gain',
      type: 'external',
      enabled: true,
      parameters: { '0': -3, '7': 1 },
      latencySamples: 64,
      external: {
        uid: plugin.uid,
        format: 'clap',
        path: plugin.path,
        pluginId: 'com.x.gain',
        name: 'X Gain',
        vendor: 'X',
      },
      wetGain: 1,
    });
  });
});

describe('saved chains', () => {
  it('saves what rebuilds each insert and loads it back as it was, blend included', () => {
    const blended = apply(base, setEffectParameter(base, track, 'fx-2', DRY_GAIN, 0.4));
    const saved = { name: 'Vox chain', effects: savedEffectsOf(chainOf(blended)) };
    expect(saved.effects[1]).toEqual({
      type: 'compressor',
      name: 'fx-2',
      parameters: effectDefaults('compressor'),
      dryGain: 0.4,
    });
    const empty = projectWith([{ id: 'track-b' }]);
    const randoms = [0.25, 0.5];
    const loaded = chainOf(
      apply(
        empty,
        loadSavedChain(empty, { trackId: 'track-b' }, saved, NOW, () => randoms.shift() ?? 0),
      ),
      { trackId: 'track-b' },
    );
    expect(loaded.map((fx) => fx.id)).toEqual([`effect-${NOW}-0.25`, `effect-${NOW}-0.5`]);
    expect(loaded.map((fx) => [fx.type, fx.wetGain, fx.dryGain])).toEqual([
      ['eq', 1, undefined],
      ['compressor', 1, 0.4],
    ]);
    expect(savedEffectsOf(loaded)).toEqual(
      saved.effects.map((effect) => ({ ...effect, wetGain: effect.wetGain ?? 1 })),
    );
  });
});

describe('copy and paste', () => {
  const keyed = insert('fx-k', 'compressor', {
    parameters: { ...effectDefaults('compressor'), ratio: 8 },
    wetGain: 0.7,
    dryGain: 0.3,
    sidechainSourceTrackId: 'track-kick',
    sidechainKeyListen: true,
  });
  const project = projectWith([
    { id: 'track-a', name: 'Vox', effects: [keyed] },
    { id: 'track-kick', name: 'Kick', effects: [] },
  ]);

  it.each([
    ['another track keeps the key', { trackId: 'track-a' } as ChainOwner, true],
    ['the key track itself drops it', { trackId: 'track-kick' } as ChainOwner, false],
    ['the master drops it', 'master' as ChainOwner, false],
  ])('a pasted copy has a fresh id and every other field; %s', (_, owner, keepsKey) => {
    const outcome = pasteEffect(project, owner, keyed, NOW);
    expect(outcome).toMatchObject({ description: 'Paste fx-k' });
    const pasted = at(chainOf(apply(project, outcome), owner), -1);
    const { sidechainSourceTrackId, sidechainKeyListen, ...rest } = keyed;
    expect(pasted).toEqual({
      ...rest,
      id: `effect-${NOW}`,
      ...(keepsKey && { sidechainSourceTrackId, sidechainKeyListen }),
    });
  });

  it('pasting twice in one millisecond gives two ids, and the copy shares nothing with the original', () => {
    const once = apply(project, pasteEffect(project, track, keyed, NOW));
    const twice = apply(once, pasteEffect(once, track, keyed, NOW));
    const ids = chainOf(twice).map((fx) => fx.id);
    expect(new Set(ids).size).toBe(3);
    expect(at(chainOf(twice), 1).parameters).not.toBe(keyed.parameters);
  });
});

describe('changing inserts', () => {
  it('writes a parameter, or the blend for the two reserved names, labelled by what moved', () => {
    const gain = setEffectParameter(base, track, 'fx-1', 'gain', -12);
    expect(gain).toMatchObject({ description: 'Set EQ Gain' });
    const wet = setEffectParameter(base, track, 'fx-1', WET_GAIN, 0.5);
    expect(wet).toMatchObject({ description: 'Set EQ Wet' });
    const next = apply(apply(apply(base, gain), wet), setEffectParameter(base, track, 'fx-1', DRY_GAIN, 0.25));
    const fx = at(chainOf(next), 0);
    expect(fx.parameters.gain).toBe(-12);
    expect(effectBlend(fx)).toEqual({ wet: 0.5, dry: 0.25 });
    expect(fx.parameters).not.toHaveProperty(WET_GAIN);
    expect(setEffectParameter(base, track, 'fx-1', 'gain', NaN)).toEqual({ refused: null });
  });

  it('keeps a stored dry level as written', () => {
    const legacy = projectWith([{ id: 'track-a', effects: [insert('fx-1', 'eq', { wetGain: 1, dryGain: 1 })] }]);
    expect(effectBlend(at(chainOf(legacy), 0))).toEqual({ wet: 1, dry: 1 });
  });

  it('bypasses and enables, and removes', () => {
    const bypass = toggleEffectBypass(base, track, 'fx-2');
    expect(bypass).toMatchObject({ description: 'Bypass fx-2' });
    const bypassed = apply(base, bypass);
    expect(at(chainOf(bypassed), 1).enabled).toBe(false);
    expect(toggleEffectBypass(bypassed, track, 'fx-2')).toMatchObject({ description: 'Enable fx-2' });
    const removed = apply(base, removeEffect(base, track, 'fx-1'));
    expect(chainOf(removed).map((fx) => fx.id)).toEqual(['fx-2']);
    expect(removeEffect(base, track, 'fx-m')).toEqual({ refused: null });
  });

  it.each([
    [0, 2, ['b', 'c', 'a']],
    [2, 0, ['c', 'a', 'b']],
    [1, 2, ['a', 'c', 'b']],
  ])('moves the insert at %i to %i', (from, to, order) => {
    const project = projectWith([{ id: 'track-a', effects: ['a', 'b', 'c'].map((id) => insert(id)) }]);
    expect(chainOf(apply(project, reorderEffects(project, track, from, to))).map((fx) => fx.id)).toEqual(order);
  });

  it('refuses a move that goes nowhere or out of the list', () => {
    for (const [from, to] of [
      [1, 1],
      [-1, 0],
      [0, 5],
      [4, 0],
    ] as const)
      expect(reorderEffects(base, track, from, to)).toEqual({ refused: null });
  });

  it('recalls a snapshot: parameters, blend and bypass together, absent blend removed', () => {
    const original = at(chainOf(base), 0);
    const snapshot = takeSnapshot(original);
    let project = apply(base, setEffectParameter(base, track, 'fx-1', 'gain', 9));
    project = apply(project, setEffectParameter(project, track, 'fx-1', DRY_GAIN, 0.5));
    project = apply(project, toggleEffectBypass(project, track, 'fx-1'));
    const recall = recallSnapshot(project, track, 'fx-1', 'A', snapshot);
    expect(recall).toMatchObject({ description: 'Recall snapshot A for fx-1' });
    expect(at(chainOf(apply(project, recall)), 0)).toEqual(original);
  });
});

describe('dynamic EQ bands', () => {
  const withDynamicEq = (over: Partial<EffectInsert> = {}) =>
    projectWith([{ id: 'track-a', effects: [insert('fx-d', 'dynamic-eq', { name: 'Dynamic eq', ...over })] }]);

  it('stores the four default bands with the first edit of an insert that has none', () => {
    const project = withDynamicEq();
    const outcome = updateDynamicBand(project, track, 'fx-d', 2, { frequency: 3150, mode: 'boost' });
    expect(outcome).toMatchObject({ description: 'Edit Dynamic eq band 3' });
    const bands = at(chainOf(apply(project, outcome)), 0).dynamicBands;
    expect(bands).toEqual([
      DEFAULT_DYNAMIC_BANDS[0],
      DEFAULT_DYNAMIC_BANDS[1],
      { ...DEFAULT_DYNAMIC_BANDS[2], frequency: 3150, mode: 'boost' },
      DEFAULT_DYNAMIC_BANDS[3],
    ]);
  });

  it('changes only the band edited, and nothing for a band, insert or type that is not there', () => {
    const stored = [{ ...at(DEFAULT_DYNAMIC_BANDS, 0), id: 'only' }];
    const project = withDynamicEq({ dynamicBands: stored });
    const next = apply(project, updateDynamicBand(project, track, 'fx-d', 0, { enabled: false }));
    expect(at(chainOf(next), 0).dynamicBands).toEqual([{ ...stored[0], enabled: false }]);
    expect(stored[0]?.enabled).toBe(true);
    expect(updateDynamicBand(project, track, 'fx-d', 1, { q: 2 })).toEqual({ refused: null });
    expect(updateDynamicBand(project, track, 'fx-x', 0, { q: 2 })).toEqual({ refused: null });
    expect(updateDynamicBand(base, track, 'fx-1', 0, { q: 2 })).toEqual({ refused: null });
  });
});
