import { expect, it, vi } from 'vitest';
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
