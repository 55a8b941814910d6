import { describe, expect, it } from 'vitest';
import { compressorMakeupGain } from '../../../audio/effects/compressorMakeup';
import { insertOf, levelChangeDb, peak, renderEffect, sine } from './renderEffect';

const RATE = 48_000;
const QUIET_DB = -50;

describe('the computed make-up gain matches the browser compressor', () => {
  it.each([
    [-28, 2, 6],
    [-24, 6, 3],
    [-20, 6, 3],
    [-18, 6, 3],
    [-24, 30, 12],
    [-40, 40, 20],
    [-10, 0, 4],
    [-50, 10, 2],
  ])('threshold %d dB, knee %d dB, ratio %d', async (threshold, knee, ratio) => {
    const input = sine(1000, Math.min(threshold - 10, QUIET_DB), RATE);
    const audio = new OfflineAudioContext({ numberOfChannels: 1, length: RATE, sampleRate: RATE });
    const buffer = audio.createBuffer(1, RATE, RATE);
    buffer.copyToChannel(input, 0);
    const source = new AudioBufferSourceNode(audio, { buffer });
    source.connect(new DynamicsCompressorNode(audio, { threshold, knee, ratio })).connect(audio.destination);
    source.start();
    const output = (await audio.startRendering()).getChannelData(0);
    const expectedDb = 20 * Math.log10(compressorMakeupGain({ threshold, knee, ratio }));
    expect(levelChangeDb(output, input)).toBeCloseTo(expectedDb, 1);
  });
});

describe('band compressors pass material below their threshold at unity', () => {
  // The browser's compressor adds an automatic make-up gain that depends on its threshold, knee and
  // ratio; left in, it made quiet sibilance 12 dB louder in the de-esser and quiet bands up to
  // 5 dB louder in the multiband compressor.
  it.each([
    ['de-esser', 8000],
    ['de-esser', 1000],
    ['multiband-compressor', 100],
    ['multiband-compressor', 1000],
    ['multiband-compressor', 8000],
  ])('%s at its defaults keeps a −50 dBFS sine at %d Hz within 0.5 dB', async (type, frequency) => {
    const input = sine(frequency, QUIET_DB, RATE);
    const [left] = await renderEffect(insertOf(type), [input], { sampleRate: RATE });
    expect(Math.abs(levelChangeDb(left, input))).toBeLessThan(0.5);
  });

  it('the de-esser still turns loud sibilance down, and leaves a loud voice band alone', async () => {
    const sibilance = sine(8000, -10, RATE);
    const [high] = await renderEffect(insertOf('de-esser'), [sibilance], { sampleRate: RATE });
    expect(levelChangeDb(high, sibilance)).toBeLessThan(-6);
    const voice = sine(1000, -10, RATE);
    const [low] = await renderEffect(insertOf('de-esser'), [voice], { sampleRate: RATE });
    expect(Math.abs(levelChangeDb(low, voice))).toBeLessThan(0.5);
  });
});

describe('the limiter holds its ceiling', () => {
  const ATTACK_FRAMES = RATE / 20;

  it.each([
    [6, -6, -1],
    [12, -6, -1],
    [0, -0.3, -10],
  ])(
    'a %d dBFS sine stays under a %d dB ceiling (threshold %d dB) after the attack',
    async (db, ceiling, threshold) => {
      const input = sine(997, db, RATE);
      const [left] = await renderEffect(insertOf('limiter', { ceiling, threshold }), [input], { sampleRate: RATE });
      expect(20 * Math.log10(peak(left.subarray(ATTACK_FRAMES)))).toBeLessThan(ceiling);
    },
  );

  it('passes material below its threshold at exactly the ceiling gain', async () => {
    const input = sine(997, -30, RATE);
    const [left] = await renderEffect(insertOf('limiter', { ceiling: -6, threshold: -10 }), [input], {
      sampleRate: RATE,
    });
    expect(levelChangeDb(left, input)).toBeCloseTo(-6, 1);
  });
});
