import { describe, expect, it } from 'vitest';
import { PROCESSOR_PARAMS, type ProcessorName } from '../effects/effectParams.ts';
import { noise, registeredProcessors, runProcessor, setSampleRate, type Params } from './workletTestKit.ts';

setSampleRate(8_000);

// Every processor module, found on disk so that a new one cannot be missed.
const modules = import.meta.glob('./*-processor.ts');
await Promise.all(Object.values(modules).map((load) => load()));

const NAMES = Object.keys(PROCESSOR_PARAMS) as ProcessorName[];

/** The largest sample difference between two renders of the same channels. */
function maxDifference(a: Float32Array[], b: Float32Array[]): number {
  expect(a).toHaveLength(b.length);
  return Math.max(...a.map((channel, c) => Math.max(...channel.map((v, i) => Math.abs(v - b[c]![i]!)))));
}

function processor(name: string): AudioWorkletProcessor & { process: (...args: never[]) => boolean } {
  const ctor = registeredProcessors.get(name);
  if (!ctor) throw new Error(`${name} is not registered`);
  return new ctor() as never;
}

describe('worklet parameter table', () => {
  it('has one entry for each processor module, and each module registers one processor', () => {
    expect([...registeredProcessors.keys()].sort()).toEqual([...NAMES].sort());
    expect(Object.keys(modules)).toHaveLength(NAMES.length);
  });

  it.each(NAMES)('%s declares exactly the table’s parameters, defaults and ranges', (name) => {
    const ctor = registeredProcessors.get(name) as unknown as { parameterDescriptors: AudioParamDescriptor[] };
    const declared = ctor.parameterDescriptors.map(({ name, defaultValue, minValue, maxValue }) => ({
      name,
      defaultValue,
      minValue,
      maxValue,
    }));
    const table = Object.entries(PROCESSOR_PARAMS[name]).map(([param, [defaultValue, minValue, maxValue]]) => ({
      name: param,
      defaultValue,
      minValue,
      maxValue,
    }));
    expect(declared).toEqual(table);
    for (const { defaultValue, minValue, maxValue } of table) {
      expect(minValue).toBeLessThanOrEqual(defaultValue);
      expect(defaultValue).toBeLessThanOrEqual(maxValue);
    }
  });

  it.each(NAMES)('%s without parameter values sounds as with the table’s defaults', (name) => {
    const input = [noise(2048, 0.5, 7), noise(2048, 0.5, 11)];
    const defaults: Params = Object.fromEntries(
      Object.entries(PROCESSOR_PARAMS[name]).map(([param, [defaultValue]]) => [param, defaultValue]),
    );
    const withDefaults = runProcessor(processor(name), input, { params: defaults });
    const without = runProcessor(processor(name), input);
    const withNaN = runProcessor(processor(name), input, {
      params: Object.fromEntries(Object.keys(defaults).map((param) => [param, NaN])),
    });
    // Values given travel as 32-bit floats, as in the browser; the table's are 64-bit.
    expect(maxDifference(without, withDefaults)).toBeLessThan(1e-4);
    expect(maxDifference(withNaN, withDefaults)).toBeLessThan(1e-4);
  });

  it.each(NAMES)('%s clamps values beyond its ranges as the browser clamps its audio parameters', (name) => {
    const input = [noise(2048, 0.5, 3), noise(2048, 0.5, 5)];
    const table = Object.entries(PROCESSOR_PARAMS[name]);
    for (const [end, index] of [
      ['upper', 2],
      ['lower', 1],
    ] as const) {
      const atBound = Object.fromEntries(table.map(([param, range]) => [param, range[index]]));
      const beyond = Object.fromEntries(
        table.map(([param, range]) => [param, range[index] + (end === 'upper' ? 1e6 : -1e6)]),
      );
      const expected = runProcessor(processor(name), input, { params: atBound });
      expect(maxDifference(runProcessor(processor(name), input, { params: beyond }), expected), end).toBeLessThan(1e-4);
    }
  });
});
