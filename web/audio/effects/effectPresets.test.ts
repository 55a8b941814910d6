import { describe, expect, it } from 'vitest';
import { EFFECT_PRESETS } from './effectPresets.ts';
import { EFFECT_REGISTRY, builderRange } from './effectRegistry.ts';

describe('built-in effect presets', () => {
  it('are the 29 with unique ids', () => {
    expect(EFFECT_PRESETS).toHaveLength(29);
    expect(new Set(EFFECT_PRESETS.map((p) => p.id)).size).toBe(29);
  });

  // A preset value the builder would clamp would sound different from what the editor shows.
  it.each(EFFECT_PRESETS)('$id sets only its type’s parameters, each inside the builder range', (preset) => {
    const names = Object.keys(EFFECT_REGISTRY[preset.type].defaults);
    for (const [name, value] of Object.entries(preset.parameters)) {
      expect(names, name).toContain(name);
      const range = builderRange(preset.type, name);
      if (!range) continue;
      expect(value, name).toBeGreaterThanOrEqual(range[1]);
      expect(value, name).toBeLessThanOrEqual(range[2]);
    }
  });

  it('keeps the reverb character and mix in their places', () => {
    expect(EFFECT_PRESETS.find((p) => p.id === 'reverb-freeze')!.parameters).toMatchObject({
      type: 1,
      decay: 20,
      freeze: 1,
      wet: 0.6,
      dry: 0.5,
    });
    expect(EFFECT_PRESETS.find((p) => p.id === 'reverb-spring')!.parameters).toMatchObject({
      predelay: 0,
      highCut: 5500,
    });
  });
});
