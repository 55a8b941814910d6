import { expect, it, vi } from 'vitest';
import { PROCESSOR_PARAMS } from '../../../audio/effects/effectParams';
import { registerWorklets } from '../../../audio/worklets/registerWorklets';

it('registers every processor once per context', async () => {
  const context = new OfflineAudioContext({ numberOfChannels: 2, length: 128, sampleRate: 8000 });
  expect(await registerWorklets(context)).toBe(true);
  for (const name of [
    'gate-processor',
    'expander-processor',
    'transient-processor',
    'dyneq-detector-processor',
    'bitcrush-processor',
    'freq-shift-processor',
    'beat-repeat-processor',
    'pitch-shift-processor',
    'spectral-gate-processor',
    'reverb-processor',
  ]) {
    expect(() => new AudioWorkletNode(context, name)).not.toThrow();
  }
  const addModule = vi.spyOn(context.audioWorklet, 'addModule');
  expect(await registerWorklets(context)).toBe(true);
  expect(addModule).not.toHaveBeenCalled();
});

it('gives every processor’s audio parameters the defaults and ranges of the one table', async () => {
  const context = new OfflineAudioContext({ numberOfChannels: 2, length: 128, sampleRate: 8000 });
  expect(await registerWorklets(context)).toBe(true);
  for (const [name, table] of Object.entries(PROCESSOR_PARAMS)) {
    const node = new AudioWorkletNode(context, name);
    const declared = [...node.parameters].map(([param, { defaultValue, minValue, maxValue }]) => ({
      param,
      defaultValue,
      minValue,
      maxValue,
    }));
    // An AudioParam holds 32-bit floats.
    const expected = Object.entries(table).map(([param, [defaultValue, minValue, maxValue]]) => ({
      param,
      defaultValue: Math.fround(defaultValue),
      minValue: Math.fround(minValue),
      maxValue: Math.fround(maxValue),
    }));
    const byName = (a: { param: string }, b: { param: string }) => a.param.localeCompare(b.param);
    expect(declared.sort(byName), name).toEqual(expected.sort(byName));
  }
});
