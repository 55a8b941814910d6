/**
 * The user's saved effect chains: one JSON array in local storage under "quorvale-effect-presets".
 * Reading is forgiving (an unreadable store reads as empty, unreadable entries are skipped); saving
 * appends to the stored array as it is, and refuses rather than overwrite a store it cannot read.
 */
import { readFinite, readList, readRecord, readString, readText } from '../../services/readers';
import type { SavedEffect, SavedEffectChain } from '../edit/effectChain';

export const SAVED_CHAINS_KEY = 'quorvale-effect-presets';
export const SAVE_CHAIN_FAILED = 'Failed to save effect chain preset';

function readSavedEffect(value: unknown): SavedEffect | undefined {
  const raw = readRecord(value);
  const type = readText(raw?.type);
  if (!raw || !type) return undefined;
  const parameters: SavedEffect['parameters'] = {};
  for (const [name, stored] of Object.entries(readRecord(raw.parameters) ?? {})) {
    const number = readFinite(stored);
    if (number !== undefined) parameters[name] = number;
    else if (typeof stored === 'string') parameters[name] = stored;
  }
  const wetGain = readFinite(raw.wetGain);
  const dryGain = readFinite(raw.dryGain);
  return {
    type,
    name: readString(raw.name) ?? type,
    parameters,
    ...(wetGain !== undefined && { wetGain }),
    ...(dryGain !== undefined && { dryGain }),
  };
}

export function readSavedChain(value: unknown): SavedEffectChain | undefined {
  const raw = readRecord(value);
  const name = readString(raw?.name);
  if (!raw || name === undefined || !Array.isArray(raw.effects)) return undefined;
  return {
    name,
    effects: raw.effects.map(readSavedEffect).filter((effect): effect is SavedEffect => effect !== undefined),
  };
}

function storedText(storage: Storage): string | null {
  return storage.getItem(SAVED_CHAINS_KEY);
}

/** The saved chains, re-read on every call; anything unreadable reads as none. */
export function listSavedChains(storage: Storage = localStorage): SavedEffectChain[] {
  try {
    const value: unknown = JSON.parse(storedText(storage) ?? '[]');
    return readList(value)
      .map(readSavedChain)
      .filter((chain): chain is SavedEffectChain => chain !== undefined);
  } catch {
    return [];
  }
}

/** Appends a chain; answers the error text when it cannot be stored. */
export function saveChain(chain: SavedEffectChain, storage: Storage = localStorage): { error?: string } {
  try {
    const text = storedText(storage);
    const stored: unknown = text === null ? [] : JSON.parse(text);
    if (!Array.isArray(stored)) return { error: SAVE_CHAIN_FAILED };
    storage.setItem(SAVED_CHAINS_KEY, JSON.stringify([...stored, chain]));
    return {};
  } catch {
    return { error: SAVE_CHAIN_FAILED };
  }
}
