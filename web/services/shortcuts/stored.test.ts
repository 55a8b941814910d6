import { describe, expect, it } from 'vitest';
import { defaultShortcuts } from './definitions';
import { applyCustomisation, localStorageKey, readStoredList, toStoredList } from './stored';

function mute() {
  const found = defaultShortcuts().find((s) => s.id === 'audio.mute');
  if (!found) throw new Error('audio.mute is a default');
  return found;
}

describe('merging a stored list into the defaults', () => {
  it.each([
    ['empty keys keep the default', [{ id: 'audio.mute', keys: [] }], ['m'], true],
    ['enabled false disables', [{ id: 'audio.mute', enabled: false }], ['m'], false],
    ['new keys replace', [{ id: 'audio.mute', keys: ['shift+u'], enabled: true }], ['shift+u'], true],
    ['blank steps are refused', [{ id: 'audio.mute', keys: ['x', ' '] }], ['m'], true],
    ['non-text steps are refused', [{ id: 'audio.mute', keys: [1] }], ['m'], true],
    ['a text enabled is ignored', [{ id: 'audio.mute', enabled: 'no' }], ['m'], true],
    ['non-object entries are skipped', [null, 'audio.mute', ['audio.mute']], ['m'], true],
    ['not a list', { 'audio.mute': { keys: ['q'] } }, ['m'], true],
  ])('%s', (_name, stored, keys, enabled) => {
    const merged = applyCustomisation(mute(), readStoredList(stored).get('audio.mute'));
    expect(merged.keys).toEqual(keys);
    expect(merged.enabled).toBe(enabled);
  });

  // Shortcuts registered at run time (nav.agent, ui.toggleFocusMode) are not among the defaults;
  // their custom keys must survive a save all the same.
  it('keeps entries of shortcuts not listed yet when saving', () => {
    const stored = readStoredList([{ id: 'nav.agent', keys: ['g', 'i'], enabled: true }]);
    const list = toStoredList(defaultShortcuts(), stored);
    expect(list.at(-1)).toEqual({ id: 'nav.agent', keys: ['g', 'i'], enabled: true });
    expect(list).toHaveLength(defaultShortcuts().length + 1);
  });

  // Each user has a local copy of their own: a second user with no backend row must not take over
  // (and upload) the first user's keys.
  it('keeps a local copy per user', () => {
    expect(localStorageKey(undefined)).toBe('keyboard-shortcuts');
    expect(localStorageKey('u-1')).not.toBe(localStorageKey('u-2'));
  });
});
