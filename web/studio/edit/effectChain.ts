/**
 * The chain editor's edits on a track's or the master's effect inserts, each one labelled user intent.
 *
 * A serial insert is wet only: new inserts carry `wetGain` 1 and no `dryGain`, so the live chain hears
 * the effect alone. A parallel blend exists only once the user sets a dry level.
 */
import { insertBlend } from '../../audio/chains/blend';
import { readDynamicBands } from '../../audio/effects/builders/eq';
import { EFFECT_REGISTRY, effectDefaults, insertLabel, isEffectType } from '../../audio/effects/effectRegistry';
import type { DynamicBand } from '../../audio/effects/effectParams';
import type { EffectPreset } from '../../audio/effects/effectPresets';
import type { PluginInfo } from '../../services/native/pluginRecords';
import type { EffectInsert, Project } from '../model/types';
import { nothing, type Outcome } from './outcome';

/** Whose chain an edit works on: a track's, or the master bus's. */
export type ChainOwner = { trackId: string } | 'master';

/** A saved chain's entry: what an insert needs to be made again. */
export interface SavedEffect {
  type: string;
  name: string;
  parameters: Record<string, number | string>;
  wetGain?: number;
  dryGain?: number;
}

export interface SavedEffectChain {
  name: string;
  effects: SavedEffect[];
}

/** What an A/B snapshot holds and a recall writes back. */
export type EffectSnapshot = Pick<EffectInsert, 'parameters' | 'wetGain' | 'dryGain' | 'enabled'>;

/** The parameter names that write the insert's blend instead of an entry of `parameters`. */
export const WET_GAIN = '__wetGain';
export const DRY_GAIN = '__dryGain';

export function effectChain(project: Project, owner: ChainOwner): EffectInsert[] | undefined {
  return owner === 'master' ? project.masterEffects : project.tracks.find((t) => t.id === owner.trackId)?.effects;
}

/** Changes the owner's list inside a draft. */
function onChain(owner: ChainOwner, change: (chain: EffectInsert[]) => void) {
  return (draft: Project) => {
    const chain = effectChain(draft, owner);
    if (chain) change(chain);
  };
}

function allInsertIds(project: Project): Set<string> {
  return new Set([...project.masterEffects, ...project.tracks.flatMap((t) => t.effects)].map((fx) => fx.id));
}

/**
 * "effect-<ms>": the creation time, moved on by a millisecond while that id is taken, so two inserts
 * made in one millisecond (a preset applied twice) still differ.
 */
export function newInsertId(project: Project, nowMs: number): string {
  const taken = allInsertIds(project);
  let ms = Math.floor(nowMs);
  while (taken.has(`effect-${ms}`)) ms++;
  return `effect-${ms}`;
}

/** noise-gate → "Noise gate", multiband-compressor → "Multiband compressor". */
export function insertNameForType(type: string): string {
  return (type.charAt(0).toUpperCase() + type.slice(1)).replace('-', ' ');
}

/**
 * A toggle that stores the tempo (a synced delay) takes the project's tempo when it is on: presets and
 * templates mark it on with 1, which the delay would otherwise play as 1 BPM.
 */
export function withProjectTempo(type: string, parameters: Record<string, number | string>, bpm: number) {
  const controls = isEffectType(type) ? EFFECT_REGISTRY[type].controls : [];
  const next = { ...parameters };
  for (const control of controls) {
    const value = next[control.name];
    if (control.kind === 'toggle' && control.storesTempo && typeof value === 'number' && value >= 0.5) {
      next[control.name] = bpm;
    }
  }
  return next;
}

function append(project: Project, owner: ChainOwner, description: string, inserts: EffectInsert[]): Outcome {
  if (!effectChain(project, owner) || inserts.length === 0) return nothing;
  return { description, recipe: onChain(owner, (chain) => void chain.push(...inserts)) };
}

export function addBuiltInEffect(project: Project, owner: ChainOwner, type: string, nowMs: number): Outcome {
  if (!isEffectType(type)) return nothing;
  const insert: EffectInsert = {
    id: newInsertId(project, nowMs),
    name: insertNameForType(type),
    type,
    enabled: true,
    parameters: effectDefaults(type),
    wetGain: 1,
  };
  return append(project, owner, `Add ${EFFECT_REGISTRY[type].label}`, [insert]);
}

/** An insert standing for a catalogue plug-in; nothing happens when the uid is not in the catalogue. */
export function addExternalEffect(
  project: Project,
  owner: ChainOwner,
  catalogue: readonly PluginInfo[],
  uid: string,
  nowMs: number,
): Outcome {
  const plugin = catalogue.find((p) => p.uid === uid);
  if (!plugin) return nothing;
  const { format, path, pluginId, name, vendor } = plugin;
  const insert: EffectInsert = {
    id: newInsertId(project, nowMs),
    name,
    type: 'external',
    enabled: true,
    parameters: Object.fromEntries(plugin.params.map((param) => [param.id, param.default])),
    latencySamples: plugin.latencySamples,
    external: { uid, format, path, pluginId, name, vendor },
    wetGain: 1,
  };
  return append(project, owner, `Add ${name}`, [insert]);
}

export function addPresetEffect(project: Project, owner: ChainOwner, preset: EffectPreset, nowMs: number): Outcome {
  const insert: EffectInsert = {
    id: newInsertId(project, nowMs),
    name: preset.name,
    type: preset.type,
    enabled: true,
    parameters: withProjectTempo(preset.type, { ...preset.parameters }, project.bpm),
    wetGain: 1,
  };
  return append(project, owner, `Add preset ${preset.name}`, [insert]);
}

/**
 * Every effect of a saved chain, appended with "effect-<ms>-<random>" ids and its blend as saved: a
 * chain saved with a dry level brings it back, one saved without stays serial.
 */
export function loadSavedChain(
  project: Project,
  owner: ChainOwner,
  saved: SavedEffectChain,
  nowMs: number,
  random: () => number = Math.random,
): Outcome {
  const inserts = saved.effects.map((effect): EffectInsert => ({
    id: `effect-${Math.floor(nowMs)}-${random()}`,
    name: effect.name,
    type: effect.type,
    enabled: true,
    parameters: { ...effect.parameters },
    wetGain: effect.wetGain ?? 1,
    ...(effect.dryGain !== undefined && { dryGain: effect.dryGain }),
  }));
  return append(project, owner, `Load chain ${saved.name}`, inserts);
}

/**
 * A copy of an insert appended with a fresh id. Its sidechain key goes with it onto another track,
 * but not onto the master (which no track keys) nor onto the key track itself.
 */
export function pasteEffect(project: Project, owner: ChainOwner, copied: EffectInsert, nowMs: number): Outcome {
  const { sidechainSourceTrackId, sidechainKeyListen, ...rest } = structuredClone(copied);
  const keyed = sidechainSourceTrackId !== undefined && owner !== 'master' && owner.trackId !== sidechainSourceTrackId;
  const insert: EffectInsert = {
    ...rest,
    id: newInsertId(project, nowMs),
    ...(keyed && { sidechainSourceTrackId }),
    ...(keyed && sidechainKeyListen !== undefined && { sidechainKeyListen }),
  };
  return append(project, owner, `Paste ${copied.name}`, [insert]);
}

/** The entries a chain is saved as. */
export function savedEffectsOf(chain: readonly EffectInsert[]): SavedEffect[] {
  return chain.map(({ type, name, parameters, wetGain, dryGain }) => ({
    type,
    name,
    parameters: { ...parameters },
    ...(wetGain !== undefined && { wetGain }),
    ...(dryGain !== undefined && { dryGain }),
  }));
}

function findInsert(project: Project, owner: ChainOwner, insertId: string): EffectInsert | undefined {
  return effectChain(project, owner)?.find((fx) => fx.id === insertId);
}

/** Changes one insert's fields in the draft; nothing happens for an unknown insert. */
function onInsert(
  project: Project,
  owner: ChainOwner,
  insertId: string,
  describe: (insert: EffectInsert) => string,
  change: (insert: EffectInsert) => void,
): Outcome {
  const insert = findInsert(project, owner, insertId);
  if (!insert) return nothing;
  return {
    description: describe(insert),
    recipe: onChain(owner, (chain) => {
      const target = chain.find((fx) => fx.id === insertId);
      if (target) change(target);
    }),
  };
}

export function removeEffect(project: Project, owner: ChainOwner, insertId: string): Outcome {
  const insert = findInsert(project, owner, insertId);
  if (!insert) return nothing;
  return {
    description: `Remove ${insert.name}`,
    recipe: onChain(owner, (chain) => {
      const index = chain.findIndex((fx) => fx.id === insertId);
      if (index >= 0) chain.splice(index, 1);
    }),
  };
}

type InsertFields = Partial<Omit<EffectInsert, 'id'>>;

export function updateEffect(project: Project, owner: ChainOwner, insertId: string, fields: InsertFields): Outcome {
  return onInsert(
    project,
    owner,
    insertId,
    (insert) =>
      fields.enabled === undefined ? `Edit ${insert.name}` : `${fields.enabled ? 'Enable' : 'Bypass'} ${insert.name}`,
    (insert) => void Object.assign(insert, fields),
  );
}

export function toggleEffectBypass(project: Project, owner: ChainOwner, insertId: string): Outcome {
  const insert = findInsert(project, owner, insertId);
  return insert ? updateEffect(project, owner, insertId, { enabled: !insert.enabled }) : nothing;
}

function parameterLabel(insert: EffectInsert, name: string): string {
  if (name === WET_GAIN) return 'Wet';
  if (name === DRY_GAIN) return 'Dry';
  const control = isEffectType(insert.type) && EFFECT_REGISTRY[insert.type].controls.find((c) => c.name === name);
  return control ? control.label : name;
}

/** One parameter; "__wetGain" and "__dryGain" write the insert's blend. A non-finite value changes nothing. */
export function setEffectParameter(
  project: Project,
  owner: ChainOwner,
  insertId: string,
  name: string,
  value: number,
): Outcome {
  if (!Number.isFinite(value)) return nothing;
  return onInsert(
    project,
    owner,
    insertId,
    (insert) => `Set ${insertLabel(insert)} ${parameterLabel(insert, name)}`,
    (insert) => {
      if (name === WET_GAIN) insert.wetGain = value;
      else if (name === DRY_GAIN) insert.dryGain = value;
      else insert.parameters[name] = value;
    },
  );
}

/** Moves the insert at `from` to the index `to`. */
export function reorderEffects(project: Project, owner: ChainOwner, from: number, to: number): Outcome {
  const chain = effectChain(project, owner);
  if (!chain || from === to || !chain[from] || to < 0 || to >= chain.length) return nothing;
  return {
    description: `Move ${chain[from].name}`,
    recipe: onChain(owner, (draft) => {
      draft.splice(to, 0, ...draft.splice(from, 1));
    }),
  };
}

/**
 * Changes one band of a dynamic EQ. An insert without bands plays the default four, so its first
 * edit stores those four with the change: what it plays stays what the editor showed.
 */
export function updateDynamicBand(
  project: Project,
  owner: ChainOwner,
  insertId: string,
  index: number,
  fields: Partial<Omit<DynamicBand, 'id'>>,
): Outcome {
  const insert = findInsert(project, owner, insertId);
  if (!insert || insert.type !== 'dynamic-eq') return nothing;
  const bands = readDynamicBands(insert.dynamicBands);
  if (!bands[index]) return nothing;
  bands[index] = { ...bands[index], ...fields };
  return onInsert(
    project,
    owner,
    insertId,
    () => `Edit ${insert.name} band ${index + 1}`,
    (draft) => {
      draft.dynamicBands = bands;
    },
  );
}

export function takeSnapshot(insert: EffectInsert): EffectSnapshot {
  return {
    parameters: { ...insert.parameters },
    wetGain: insert.wetGain,
    dryGain: insert.dryGain,
    enabled: insert.enabled,
  };
}

export function recallSnapshot(
  project: Project,
  owner: ChainOwner,
  insertId: string,
  slot: 'A' | 'B',
  snapshot: EffectSnapshot,
): Outcome {
  return onInsert(
    project,
    owner,
    insertId,
    (insert) => `Recall snapshot ${slot} for ${insert.name}`,
    (insert) => {
      insert.parameters = { ...snapshot.parameters };
      insert.enabled = snapshot.enabled;
      if (snapshot.wetGain === undefined) delete insert.wetGain;
      else insert.wetGain = snapshot.wetGain;
      if (snapshot.dryGain === undefined) delete insert.dryGain;
      else insert.dryGain = snapshot.dryGain;
    },
  );
}

/** The blend a track chain plays, as its Wet and Dry sliders show it: a serial insert is all wet, no dry. */
export function effectBlend(insert: Pick<EffectInsert, 'wetGain' | 'dryGain'>): { wet: number; dry: number } {
  const blend = insertBlend(insert);
  return blend.kind === 'serial' ? { wet: 1, dry: 0 } : { wet: blend.wet, dry: blend.dry };
}
