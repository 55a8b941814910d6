import { describe, expect, it } from 'vitest';
import { EFFECT_BUILDERS } from './buildEffectNode.ts';
import {
  EFFECT_REGISTRY,
  builderRange,
  effectCategories,
  effectDefaults,
  effectGroups,
  effectTypes,
  formatControlValue,
  insertLabel,
  isEffectType,
  type RangeControl,
} from './effectRegistry.ts';

const entries = effectTypes().map((type) => ({ type, definition: EFFECT_REGISTRY[type] }));

const rangeControls = entries.flatMap(({ type, definition }) =>
  definition.controls.flatMap((control) => (control.kind === 'range' ? [{ type, control }] : [])),
);

describe('effect registry', () => {
  it('lists the 47 built-in types in registry order, each with a builder', () => {
    const types = effectTypes();
    expect(types).toHaveLength(47);
    expect(types.slice(0, 3)).toEqual(['reverb', 'convolution-reverb', 'delay']);
    expect(types.at(-1)).toBe('tuner');
    expect([...types].sort()).toEqual(Object.keys(EFFECT_BUILDERS).sort());
  });

  it('gives categories in first-appearance order and groups by editor order, labels sorted', () => {
    expect(effectCategories()).toEqual([
      'time',
      'eq',
      'dynamics',
      'modulation',
      'distortion',
      'repair',
      'utility',
      'meter',
    ]);
    const groups = effectGroups();
    expect(groups.map((g) => g.title)).toEqual([
      'EQ & Filter', 'Dynamics', 'Reverb & Delay', 'Modulation', 'Distortion', 'Repair', 'Utility', 'Metering',
    ]); // prettier-ignore
    expect(groups.flatMap((g) => g.types)).toHaveLength(47);
    expect(groups[0]!.types.map((t) => EFFECT_REGISTRY[t].label)).toEqual([
      'Auto-Filter', 'Dynamic EQ', 'EQ', 'Filter', 'Graphic EQ', 'Tilt EQ',
    ]); // prettier-ignore
  });

  it.each(entries)(
    '$type: every control has a default inside its range, and every default a parameter',
    ({ definition }) => {
      for (const control of definition.controls) {
        const value = definition.defaults[control.name]!;
        expect(value, control.name).toBeTypeOf('number');
        if (control.kind === 'range') {
          expect(control.min, control.name).toBeLessThan(control.max);
          expect(value, control.name).toBeGreaterThanOrEqual(control.min);
          expect(value, control.name).toBeLessThanOrEqual(control.max);
        } else if (control.kind === 'modes') {
          expect(Number.isInteger(value) && value >= 0 && value < control.options.length, control.name).toBe(true);
        } else expect([0, 1], control.name).toContain(value);
      }
    },
  );

  // The editor must not offer positions the sound cannot follow: a range control stays inside the range
  // the builder clamps to (within one step, for bounds such as 0 against 0.0001 s).
  it.each(rangeControls)('$type.$control.name: editor range inside the builder range', ({ type, control }) => {
    const range = builderRange(type, control.name);
    if (!range) return;
    const [, lo, hi] = range;
    expect(control.min).toBeGreaterThanOrEqual(lo - control.step);
    expect(control.max).toBeLessThanOrEqual(hi + control.step);
  });

  it('has builder-read defaults inside the builder ranges, and modes as many as the builder accepts', () => {
    for (const { type, definition } of entries) {
      for (const [name, value] of Object.entries(definition.defaults)) {
        const range = builderRange(type, name);
        if (!range) continue;
        expect(value, `${type}.${name}`).toBeGreaterThanOrEqual(range[1]);
        expect(value, `${type}.${name}`).toBeLessThanOrEqual(range[2]);
      }
      for (const control of definition.controls) {
        const range = builderRange(type, control.name);
        if (control.kind === 'modes' && range) expect(range[2] - range[1] + 1).toBe(control.options.length);
        if (control.kind === 'toggle' && range && !control.storesTempo) expect([range[1], range[2]]).toEqual([0, 1]);
      }
    }
  });

  it.each([
    { type: 'reverb', name: 'decay', value: 2, min: 0.1, max: 30, step: 0.1, unit: 's' },
    { type: 'convolution-reverb', name: 'size', value: 0.8, min: 0.05, max: 1, step: 0.01 },
    { type: 'eq', name: 'gain', value: 0, min: -24, max: 24, step: 0.1, unit: 'dB' },
    { type: 'compressor', name: 'threshold', value: -20, min: -60, max: 0, step: 1, unit: 'dB' },
    { type: 'compressor', name: 'ratio', value: 4, min: 1, max: 20, step: 0.1 },
    { type: 'shimmer-reverb', name: 'decay', value: 2.5, min: 0.5, max: 8, step: 0.1, unit: 's' },
    { type: 'multiband-compressor', name: 'highCrossover', value: 3000, min: 500, max: 16000, step: 100, unit: 'Hz' },
    { type: 'tuner', name: 'a4', value: 440, min: 415, max: 445, step: 0.5, unit: 'Hz' },
    { type: 'phase-meter', name: 'smoothing', value: 0.2, min: 0, max: 0.95, step: 0.01 },
  ])('$type.$name starts at $value on $min…$max by $step', ({ type, name, value, ...control }) => {
    const definition = EFFECT_REGISTRY[type as keyof typeof EFFECT_REGISTRY];
    expect(definition.defaults[name]).toBe(value);
    expect(definition.controls.find((c) => c.name === name)).toMatchObject(control);
  });

  it('keeps stored-only parameters out of the editor', () => {
    const names = (type: keyof typeof EFFECT_REGISTRY) => EFFECT_REGISTRY[type].controls.map((c) => c.name);
    expect(EFFECT_REGISTRY.filter.defaults.type).toBe(0);
    expect(names('filter')).toEqual(['frequency', 'resonance']);
    expect(EFFECT_REGISTRY['glue-compressor'].defaults.knee).toBe(12);
    expect(names('glue-compressor')).not.toContain('knee');
    expect(EFFECT_REGISTRY['spectrum-analyzer'].defaults).toEqual({
      fftSize: 2048,
      smoothing: 0.8,
      minDb: -90,
      maxDb: -10,
    });
    expect(names('spectrum-analyzer')).toEqual(['smoothing']);
  });

  it('names toggles and modes with their texts', () => {
    expect(EFFECT_REGISTRY.reverb.controls.find((c) => c.name === 'freeze')).toMatchObject({
      kind: 'toggle',
      states: ['Freeze', 'Frozen'],
    });
    expect(EFFECT_REGISTRY['vocal-tuning'].controls.find((c) => c.name === 'key')).toMatchObject({
      kind: 'modes',
      options: ['C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B'],
    });
    expect(EFFECT_REGISTRY['graphic-eq'].controls.map((c) => c.label)).toEqual([
      '31', '63', '125', '250', '500', '1k', '2k', '4k', '8k', '16k',
    ]); // prettier-ignore
    expect(EFFECT_REGISTRY['multiband-compressor'].controls[0]!.label).toBe('Low Crossover');
  });

  it('describes enum parameters for the assistant', () => {
    expect(EFFECT_REGISTRY.distortion.enums?.mode).toBe(
      '0 soft saturation, 1 hard clip, 2 fuzz (asymmetric), 3 foldback',
    );
    expect(EFFECT_REGISTRY.reverb.enums?.predelay).toBe('seconds, 0-0.5 — 20 ms is 0.02, not 20');
    expect(EFFECT_REGISTRY.eq.enums).toBeUndefined();
  });
});

describe('registry queries', () => {
  it('knows its own types only', () => {
    expect(isEffectType('eq')).toBe(true);
    for (const name of ['external', 'nope', 'toString', 'constructor', '__proto__'])
      expect(isEffectType(name)).toBe(false);
  });

  it('hands out fresh copies of defaults, empty for unknown types', () => {
    const first = effectDefaults('eq');
    first.gain = 12;
    expect(effectDefaults('eq')).toEqual({ frequency: 1000, gain: 0, q: 1 });
    expect(effectDefaults('toString')).toEqual({});
  });

  it.each([
    [{ type: 'external', external: { name: 'Surge FX' } }, 'Surge FX'],
    [{ type: 'external' }, 'External plugin'],
    [{ type: 'multiband-compressor' }, 'Multiband Comp'],
    [{ type: 'granular-thing' }, 'granular-thing'],
  ])('labels %j as %s', (insert, label) => {
    expect(insertLabel(insert)).toBe(label);
  });
});

describe('control values as shown', () => {
  const control = (over: Partial<RangeControl>): RangeControl => ({
    kind: 'range',
    name: 'x',
    label: 'X',
    min: 0,
    max: 1,
    step: 0.01,
    ...over,
  });

  it.each([
    [control({ form: 'frequency', step: 1 }), 440, '440 Hz'],
    [control({ form: 'frequency', step: 1 }), 12500, '12.5 kHz'],
    [control({ form: 'ratio', step: 0.1 }), 4, '4.0:1'],
    [control({ unit: 'dB', step: 0.1 }), -3.25, '-3.3 dB'],
    [control({ unit: 's', step: 0.001 }), 0.01, '0.010 s'],
    [control({ step: 0.0001 }), 0.002, '0.0020'],
    [control({ unit: 'st', step: 1 }), -7, '-7 st'],
    [control({}), 0.5, '0.50'],
  ])('%o shows %d as %s', (c, value, text) => {
    expect(formatControlValue(c, value)).toBe(text);
  });
});
