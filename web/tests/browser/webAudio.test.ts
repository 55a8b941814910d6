import { expect, it } from 'vitest';
import { dbToGain } from '../../audio/decibels';

const SAMPLE_RATE = 8_000;
const FRAMES = 512;
const DELAY_FRAMES = 64;

/**
 * Proves that audio tests run on Chromium's real Web Audio engine: a stereo ramp with a different
 * signal on each channel goes through a decibel gain and a whole-frame delay, and every output
 * sample is checked. A swapped channel, a wrong gain or an off-by-one delay cannot pass.
 */
it('renders a gain and delay offline exactly, sample by sample', async () => {
  const context = new OfflineAudioContext({ numberOfChannels: 2, length: FRAMES, sampleRate: SAMPLE_RATE });
  const input = context.createBuffer(2, FRAMES, SAMPLE_RATE);
  const left = input.getChannelData(0);
  const right = input.getChannelData(1);
  for (let i = 0; i < FRAMES; i += 1) {
    left[i] = (i + 1) / FRAMES;
    right[i] = -0.5 * ((i % 32) / 32);
  }

  const source = new AudioBufferSourceNode(context, { buffer: input });
  const gain = new GainNode(context, { gain: dbToGain(-6) });
  const delay = new DelayNode(context, { delayTime: DELAY_FRAMES / SAMPLE_RATE, maxDelayTime: 1 });
  source.connect(gain).connect(delay).connect(context.destination);
  source.start();
  const output = await context.startRendering();

  expect(output.numberOfChannels).toBe(2);
  const factor = Math.fround(dbToGain(-6));
  for (let channel = 0; channel < 2; channel += 1) {
    const rendered = output.getChannelData(channel);
    const original = input.getChannelData(channel);
    for (let i = 0; i < FRAMES; i += 1) {
      const expected = i < DELAY_FRAMES ? 0 : Math.fround((original[i - DELAY_FRAMES] ?? 0) * factor);
      if (Math.abs((rendered[i] ?? NaN) - expected) > 1e-6) {
        throw new Error(`channel ${channel} frame ${i}: rendered ${rendered[i]}, expected ${expected}`);
      }
    }
  }
});
