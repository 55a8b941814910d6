import { describe, expect, it } from 'vitest';
import { toExternalParam } from './wamInterface';

const base = { id: 'cutoff', label: 'cutoff', type: 'float', minValue: 20, maxValue: 20000, defaultValue: 1000 };

describe('toExternalParam', () => {
  it.each<[string, Record<string, unknown>, unknown]>([
    [
      'a plain float',
      base,
      {
        id: 'cutoff',
        name: 'cutoff',
        module: '',
        min: 20,
        max: 20000,
        default: 1000,
        unbounded: false,
        stepped: false,
      },
    ],
    ['a module path in the label', { ...base, label: 'Filter/Cutoff_Freq' }, { name: 'Cutoff Freq', module: 'Filter' }],
    ['a deeper path', { ...base, label: 'Amp/Env/Attack_Time' }, { name: 'Attack Time', module: 'Amp / Env' }],
    [
      'no label: the id names it',
      { ...base, label: undefined, id: 'Env/decay_ms' },
      { name: 'decay ms', module: 'Env' },
    ],
    ['a choice is stepped', { ...base, type: 'choice' }, { stepped: true }],
    ['a switch is stepped', { ...base, type: 'boolean', minValue: 0, maxValue: 1, defaultValue: 1 }, { stepped: true }],
    ['an int is not', { ...base, type: 'int' }, { stepped: false }],
    ['a default above the range is clamped', { ...base, defaultValue: 1e6 }, { default: 20000 }],
    ['a missing default starts at the minimum', { ...base, defaultValue: undefined }, { default: 20 }],
    [
      'a span over 10⁹ is unbounded and keeps its default',
      { ...base, minValue: -1e10, maxValue: 1e10, defaultValue: 3e10 },
      { unbounded: true, default: 3e10 },
    ],
  ])('%s', (_name, description, expected) => {
    expect(toExternalParam(description)).toMatchObject(expected as object);
  });

  it.each<[string, unknown]>([
    ['no id', { ...base, id: undefined }],
    ['a blank id', { ...base, id: ' ' }],
    ['no minimum', { ...base, minValue: undefined }],
    ['an infinite maximum', { ...base, maxValue: Infinity }],
    ['a maximum not above the minimum', { ...base, maxValue: 20 }],
    ['not an object', 'cutoff'],
  ])('refuses %s', (_name, description) => {
    expect(toExternalParam(description)).toBeUndefined();
  });
});
