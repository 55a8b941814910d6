import { describe, expect, it } from 'vitest';
import { BUTTERWORTH_Q_DB, linkwitzRiley, threeBandSplit } from '../../../audio/effects/crossover';
import { AUDIBLE_BAND, impulse, insertOf, magnitudeDb, renderEffect } from './renderEffect';

const RATE = 48_000;
const FRAMES = 32_768; // long enough for the all-pass ringing of a 40 Hz split to die away

/** Renders an impulse through a network built between a source and the destination. */
async function impulseResponse(
  build: (audio: BaseAudioContext, source: AudioNode, out: AudioNode) => void,
): Promise<Float32Array> {
  const audio = new OfflineAudioContext({ numberOfChannels: 1, length: FRAMES, sampleRate: RATE });
  const buffer = audio.createBuffer(1, FRAMES, RATE);
  buffer.copyToChannel(impulse(FRAMES), 0);
  const source = new AudioBufferSourceNode(audio, { buffer });
  build(audio, source, audio.destination);
  source.start();
  return (await audio.startRendering()).getChannelData(0);
}

function deviationDb(response: Float32Array, referenceDb = 0): number {
  return Math.max(...magnitudeDb(response, AUDIBLE_BAND, RATE).map((db) => Math.abs(db - referenceDb)));
}

describe('crossovers sum flat within 0.1 dB from 20 Hz to 20 kHz', () => {
  it('Butterworth sections use Q in decibels', () => {
    expect(BUTTERWORTH_Q_DB).toBeCloseTo(-3.0103, 4);
  });

  it.each([120, 1000, 6000])('a Linkwitz–Riley pair at %d Hz', async (frequency) => {
    const response = await impulseResponse((audio, source, out) => {
      for (const type of ['lowpass', 'highpass'] as const) {
        const half = linkwitzRiley(audio, type, frequency);
        source.connect(half.input);
        half.output.connect(out);
      }
    });
    expect(deviationDb(response)).toBeLessThan(0.1);
  });

  it.each([
    [200, 3000],
    [250, 4000],
    [1000, 1500],
    [40, 60],
  ])('three bands split at %d and %d Hz', async (low, high) => {
    const response = await impulseResponse((audio, source, out) => {
      const bands = threeBandSplit(audio, source, low, high);
      for (const band of Object.values(bands)) band.connect(out);
    });
    expect(deviationDb(response)).toBeLessThan(0.1);
  });

  // Each of these once notched its crossover: single low- and high-pass pairs (mono maker, stereo
  // imager), Q 0.7071 read as decibels (all four), and the de-esser's low band not waiting for the
  // compressor's look-ahead.
  const effects: [string, Record<string, number>, number][] = [
    ['mono-maker', { frequency: 120 }, 0],
    ['mono-maker', { frequency: 500 }, 0],
    ['stereo-imager', { lowWidth: 1, midWidth: 1, highWidth: 1 }, 0],
    ['stereo-imager', { lowCrossover: 1000, highCrossover: 1200, lowWidth: 1, midWidth: 1, highWidth: 1 }, 0],
    // Ratio 1 keeps the band compressors linear.
    ['multiband-compressor', { lowRatio: 1, midRatio: 1, highRatio: 1 }, 0],
    ['de-esser', { amount: 1, frequency: 6000 }, 0],
  ];
  it.each(effects)('%s %j', async (type, parameters, referenceDb) => {
    // Compressors settle their gain over the first fraction of a second; the impulse comes after.
    const settle = RATE / 2;
    const input = impulse(settle + FRAMES, settle);
    const [left, right] = await renderEffect(insertOf(type, parameters), [input, input], { sampleRate: RATE });
    expect(deviationDb(left.subarray(settle), referenceDb)).toBeLessThan(0.1);
    expect(deviationDb(right.subarray(settle), referenceDb)).toBeLessThan(0.1);
  });
});
