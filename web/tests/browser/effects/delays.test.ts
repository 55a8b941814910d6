import { describe, expect, it } from 'vitest';
import { impulse, insertOf, renderEffect } from './renderEffect';

type Echo = [frame: number, level: number];

const AUDIBLE = 1e-3;

/** Every sample louder than −60 dB, as [frame, level]. */
function echoes(signal: Float32Array): Echo[] {
  const found: Echo[] = [];
  signal.forEach((level, frame) => {
    if (Math.abs(level) > AUDIBLE) found.push([frame, level]);
  });
  return found;
}

function expectEchoes(signal: Float32Array, all: Echo[]): void {
  const found = echoes(signal);
  const expected = all.filter(([, level]) => Math.abs(level) > AUDIBLE);
  expect(found.map(([frame]) => frame)).toEqual(expected.map(([frame]) => frame));
  found.forEach(([, level], i) => expect(level).toBeCloseTo(expected[i]?.[1] ?? NaN, 3));
}

/** Repeats `every` frames apart from `first`, each `feedback` times the one before. */
const repeats = (first: number, every: number, feedback: number, until: number): Echo[] =>
  Array.from({ length: Math.ceil((until - first) / every) }, (_, n): Echo => [first + n * every, feedback ** n]);

// Chromium delays every pass round a cycle by one render quantum (128 frames) beyond its DelayNode's
// time: repeats at 2000, 4128, 6256 instead of 2000, 4000, 6000 drift off a tempo-synced beat.
describe('feedback delays land every repeat on its sample', () => {
  const rate = 8000;
  const frames = 8000;
  const dry: Echo = [0, 1];

  it.each([
    ['0.25 s', { time: 0.25 }, 2000],
    ['a quarter beat at 120 BPM', { syncBpm: 120, time: 0.25 }, 1000],
    ['500 frames, not a whole number of quanta', { time: 0.0625 }, 500],
  ])('delay of %s', async (_name, parameters, every) => {
    const [left] = await renderEffect(insertOf('delay', { ...parameters, wet: 1, feedback: 0.5 }), [impulse(frames)]);
    expectEchoes(left, [dry, ...repeats(every, every, 0.5, frames)]);
  });

  it('a delay shorter than one render quantum repeats it first on time, then every quantum, the shortest loop Web Audio allows', async () => {
    const [left] = await renderEffect(insertOf('delay', { time: 0.005, wet: 1, feedback: 0.5 }), [impulse(1024)]);
    expectEchoes(left, [dry, [40, 1], ...repeats(168, 128, 0.5, 1024).map(([f, l]): Echo => [f, l / 2])]);
  });

  it('ping-pong: left at D and 2.5 D, right at 1.5 D and 2 D, both repeating every 2 D', async () => {
    const D = 1000;
    const [left, right] = await renderEffect(
      insertOf('delay', { time: D / rate, pingPong: 1, wet: 1, feedback: 0.5 }),
      [impulse(frames)],
    );
    const pairs = (first: number, second: number, secondLevel: number): Echo[] =>
      repeats(first, 2 * D, 0.5, frames)
        .flatMap(([f, l]): Echo[] => [
          [f, l],
          [f + second - first, l * secondLevel],
        ])
        .filter(([f]) => f < frames);
    expectEchoes(left, [dry, ...pairs(D, 2.5 * D, 1)]);
    expectEchoes(right, [dry, ...pairs(1.5 * D, 2 * D, 0.5)]);
  });

  it('multitap: taps at T, 2T, 3T, fed back from the last tap every 3T', async () => {
    const T = 500;
    const [left] = await renderEffect(
      insertOf('multitap-delay', { time: T / rate, taps: 3, falloff: 0.5, feedback: 0.5, mix: 1, damping: 18000 }),
      [impulse(frames)],
    );
    const taps = [1, 0.5, 0.25];
    const expected = repeats(T, 3 * T, 0.5, frames)
      .flatMap(([f, l]) => taps.map((tap, y): Echo => [f + y * T, l * tap]))
      .filter(([f]) => f < frames);
    expectEchoes(left, expected);
  });

  it.each([
    ['chorus', 0.015, 48000, 720, 720],
    ['flanger', 0.005, 48000, 240, 240],
    ['chorus', 0.005, 8000, 40, 128],
  ])('%s at %d s (%d Hz) with feedback repeats every loop', async (type, delay, sampleRate, first, every) => {
    const [left] = await renderEffect(insertOf(type, { delay, depth: 0, feedback: 0.5, wet: 1 }), [impulse(4096)], {
      sampleRate,
    });
    expectEchoes(left, repeats(first, every, 0.5, 4096));
  });
});
