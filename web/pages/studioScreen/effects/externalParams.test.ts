import { describe, expect, it } from 'vitest';
import type { ParamInfo } from '../../../services/native/pluginRecords';
import { externalParamControl, externalParamValue } from './externalParams';

const param = (over: Partial<ParamInfo>): ParamInfo => ({
  id: '1',
  name: 'Cutoff',
  module: '',
  min: 0,
  max: 1,
  default: 0.5,
  unbounded: false,
  stepped: false,
  ...over,
});

describe('external insert parameters', () => {
  it.each([
    [param({ stepped: true, min: 0, max: 3 }), 2, { min: 0, max: 3, step: 1 }, '2'],
    [param({ min: 20, max: 20000 }), 440.4, { min: 20, max: 20000, step: 19.98 }, '440'],
    [param({ min: -24, max: 24 }), -3.25, { min: -24, max: 24, step: 0.048 }, '-3.3'],
    [param({}), 0.12345, { min: 0, max: 1, step: 0.001 }, '0.123'],
  ])('shows %o: %d as %s on its range', (p, value, range, text) => {
    const control = externalParamControl(p);
    expect(control.range).toEqual(range);
    expect(control.format(value)).toBe(text);
  });

  it('prefixes the module, and edits an unbounded parameter as a number', () => {
    expect(externalParamControl(param({ module: 'Filter / Env' })).label).toBe('Filter / Env / Cutoff');
    expect(externalParamControl(param({ unbounded: true, min: 0, max: 1e12 })).range).toBeNull();
  });

  it('clamps stored values unless unbounded, and shows the default when none is stored', () => {
    expect(externalParamValue(param({}), 7)).toBe(1);
    expect(externalParamValue(param({}), undefined)).toBe(0.5);
    expect(externalParamValue(param({}), 'x')).toBe(0.5);
    expect(externalParamValue(param({ unbounded: true, max: 1e12 }), 7e10)).toBe(7e10);
  });
});
