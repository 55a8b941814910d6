import { describe, expect, it } from 'vitest';
import { createGeneratePreferences, HISTORY_LIMIT, PREFERENCE_KEYS } from './preferences';

const NOW = 1_700_000_000_000;

function memory(initial: Record<string, string> = {}) {
  const values = new Map(Object.entries(initial));
  return {
    values,
    getItem: (k: string) => values.get(k) ?? null,
    setItem: (k: string, v: string) => void values.set(k, v),
  };
}

describe('Generate page preferences', () => {
  it('converts the older list of bare prompts, a minute apart, when the new list is absent', () => {
    const storage = memory({ [PREFERENCE_KEYS.legacyHistory]: JSON.stringify(['newest', 'older', 7, '']) });
    const prefs = createGeneratePreferences(
      () => storage,
      () => NOW,
    );
    expect(prefs.history()).toEqual([
      { prompt: 'newest', ts: NOW, pinned: false },
      { prompt: 'older', ts: NOW - 60_000, pinned: false },
    ]);
    storage.values.set(PREFERENCE_KEYS.history, '[]');
    expect(prefs.history()).toEqual([]);
  });

  it('remembering moves a prompt to the front, keeps its pin and holds at most 50', () => {
    const storage = memory();
    let clock = NOW;
    const prefs = createGeneratePreferences(
      () => storage,
      () => clock,
    );
    for (let i = 0; i < 55; i++) {
      clock += 1;
      prefs.remember(`prompt ${i}`);
    }
    prefs.setPinned('prompt 10', true);
    prefs.remember('  prompt 10 ');
    const history = prefs.history();
    expect(history).toHaveLength(HISTORY_LIMIT);
    expect(history[0]).toEqual({ prompt: 'prompt 10', ts: clock, pinned: true });
    expect(history[1]?.prompt).toBe('prompt 54');
    expect(history.some((entry) => entry.prompt === 'prompt 4')).toBe(false);
  });

  it('keeps the settings last used with each genre, and reads bad values as unset', () => {
    const storage = memory({
      [PREFERENCE_KEYS.lastUsedByGenre]: JSON.stringify({ Jazz: { bpm: 'fast', key: 'F', duration: -3 } }),
    });
    const prefs = createGeneratePreferences(
      () => storage,
      () => NOW,
    );
    expect(prefs.genreSettings('Jazz')).toEqual({ key: 'F' });
    prefs.rememberGenreSettings('Rock', { bpm: 140, key: 'E', mood: 'Energetic', duration: 60 });
    expect(prefs.genreSettings('Rock')).toEqual({ bpm: 140, key: 'E', mood: 'Energetic', duration: 60 });
    expect(prefs.genreSettings('Jazz')).toEqual({ key: 'F' });
  });

  it('reads the provider and kind only from their known values', () => {
    const storage = memory({ [PREFERENCE_KEYS.provider]: 'suno', [PREFERENCE_KEYS.kind]: 'sound-effects' });
    const prefs = createGeneratePreferences(
      () => storage,
      () => NOW,
    );
    expect(prefs.provider()).toBe('elevenlabs');
    expect(prefs.kind()).toBe('sound-effects');
    prefs.setProvider('stable-audio');
    expect(storage.values.get(PREFERENCE_KEYS.provider)).toBe('stable-audio');
    expect(prefs.provider()).toBe('stable-audio');
  });
});
