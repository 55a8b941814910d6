/** The chain editor's commands: its pure edits applied to the open project, each one undo entry. */
import type { EffectPreset } from '../../audio/effects/effectPresets';
import type { PluginInfo } from '../../services/native/pluginRecords';
import * as chain from '../edit/effectChain';
import type { ChainOwner, EffectSnapshot, SavedEffectChain } from '../edit/effectChain';
import type { EffectInsert } from '../model/types';
import { edit } from './studioStore';

export const addEffect = (owner: ChainOwner, type: string) =>
  edit((p) => chain.addBuiltInEffect(p, owner, type, Date.now()));
export const addExternalEffect = (owner: ChainOwner, catalogue: readonly PluginInfo[], uid: string) =>
  edit((p) => chain.addExternalEffect(p, owner, catalogue, uid, Date.now()));
export const addPresetEffect = (owner: ChainOwner, preset: EffectPreset) =>
  edit((p) => chain.addPresetEffect(p, owner, preset, Date.now()));
export const loadSavedChain = (owner: ChainOwner, saved: SavedEffectChain) =>
  edit((p) => chain.loadSavedChain(p, owner, saved, Date.now()));
export const pasteEffect = (owner: ChainOwner, copied: EffectInsert) =>
  edit((p) => chain.pasteEffect(p, owner, copied, Date.now()));
export const removeEffect = (owner: ChainOwner, insertId: string) =>
  edit((p) => chain.removeEffect(p, owner, insertId));
export const updateEffect = (owner: ChainOwner, insertId: string, fields: Partial<Omit<EffectInsert, 'id'>>) =>
  edit((p) => chain.updateEffect(p, owner, insertId, fields));
export const toggleEffectBypass = (owner: ChainOwner, insertId: string) =>
  edit((p) => chain.toggleEffectBypass(p, owner, insertId));
export const setEffectParameter = (owner: ChainOwner, insertId: string, name: string, value: number) =>
  edit((p) => chain.setEffectParameter(p, owner, insertId, name, value));
export const reorderEffects = (owner: ChainOwner, from: number, to: number) =>
  edit((p) => chain.reorderEffects(p, owner, from, to));
export const updateDynamicBand = (
  owner: ChainOwner,
  insertId: string,
  index: number,
  fields: Parameters<typeof chain.updateDynamicBand>[4],
) => edit((p) => chain.updateDynamicBand(p, owner, insertId, index, fields));
export const recallSnapshot = (owner: ChainOwner, insertId: string, slot: 'A' | 'B', snapshot: EffectSnapshot) =>
  edit((p) => chain.recallSnapshot(p, owner, insertId, slot, snapshot));
