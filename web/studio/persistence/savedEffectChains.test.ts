import { describe, expect, it } from 'vitest';
import type { SavedEffectChain } from '../edit/effectChain';
import { SAVED_CHAINS_KEY, SAVE_CHAIN_FAILED, listSavedChains, saveChain } from './savedEffectChains';

/** A Storage over a Map, with a switch that makes writes fail as a full store does. */
function memoryStorage(initial?: string) {
  const items = new Map<string, string>(initial === undefined ? [] : [[SAVED_CHAINS_KEY, initial]]);
  let full = false;
  const storage = {
    getItem: (key: string) => items.get(key) ?? null,
    setItem: (key: string, value: string) => {
      if (full) throw new DOMException('full', 'QuotaExceededError');
      items.set(key, value);
    },
    removeItem: (key: string) => void items.delete(key),
    clear: () => items.clear(),
    key: () => null,
    length: 0,
  } as Storage;
  return { storage, text: () => items.get(SAVED_CHAINS_KEY), fill: () => (full = true) };
}

const vocal: SavedEffectChain = {
  name: 'Vocal',
  effects: [
    { type: 'eq', name: 'Presence', parameters: { frequency: 3000, gain: 2.5, q: 1.2 }, wetGain: 1 },
    { type: 'reverb', name: 'Plate', parameters: { type: 2, wet: 0.3 }, wetGain: 0.8, dryGain: 0.6 },
    { type: 'external', name: 'X', parameters: { '0': -3, mode: 'warm' } },
  ],
};

describe('saved effect chains', () => {
  it('round-trip exactly, appended after the chains already stored', () => {
    const { storage } = memoryStorage();
    expect(listSavedChains(storage)).toEqual([]);
    expect(saveChain(vocal, storage)).toEqual({});
    const drums = { name: 'Drums', effects: [{ type: 'compressor', name: 'Smash', parameters: { ratio: 8 } }] };
    expect(saveChain(drums, storage)).toEqual({});
    expect(listSavedChains(storage)).toEqual([vocal, drums]);
  });

  it.each(['{', '"text"', '{"name":"x"}', 'null'])('reads the unreadable store %s as empty', (text) => {
    expect(listSavedChains(memoryStorage(text).storage)).toEqual([]);
  });

  it('skips unreadable entries and values but keeps the rest', () => {
    const stored = JSON.stringify([
      7,
      { name: 'no effects' },
      {
        name: 'Mixed',
        effects: [{ name: 'typeless' }, { type: 'eq', parameters: { gain: 'loud', q: null, f: [1] } }],
      },
    ]);
    expect(listSavedChains(memoryStorage(stored).storage)).toEqual([
      { name: 'Mixed', effects: [{ type: 'eq', name: 'eq', parameters: { gain: 'loud' } }] },
    ]);
  });

  it('keeps every stored entry when saving, even ones it cannot read', () => {
    const { storage, text } = memoryStorage('[{"future":true}]');
    expect(saveChain(vocal, storage)).toEqual({});
    expect(JSON.parse(text() ?? '')).toEqual([{ future: true }, vocal]);
  });

  it('refuses to overwrite a store it cannot read, or one that is full', () => {
    const broken = memoryStorage('{not json');
    expect(saveChain(vocal, broken.storage)).toEqual({ error: SAVE_CHAIN_FAILED });
    expect(broken.text()).toBe('{not json');
    const full = memoryStorage();
    full.fill();
    expect(saveChain(vocal, full.storage)).toEqual({ error: 'Failed to save effect chain preset' });
  });
});
