import { afterEach, describe, expect, it, vi } from 'vitest';
import { buildEffectNode } from '../../../audio/effects/buildEffectNode';
import { CROSSFADE_SECONDS } from '../../../audio/chains/insertChain';
import { renderInsertChain, type NativeInsertRenderer } from '../../../audio/chains/offlineChain';
import type { ChainInsert, EffectNodeBuilder } from '../../../audio/chains/types';
import { maxDifference, noise, peak, rms } from '../effects/renderEffect';
import { bufferOf, dbOf, insert, largestStep, playThroughChain, SAMPLE_RATE, sine } from './chainHarness';

const at = (seconds: number) => Math.round(seconds * SAMPLE_RATE);
const stereoNoise = (seconds: number) => [noise(at(seconds), 0.5, 1), noise(at(seconds), 0.5, 2)] as const;
const noNative: NativeInsertRenderer = () => Promise.reject(new Error('no native insert expected'));

afterEach(() => {
  vi.restoreAllMocks();
});

describe('what a chain does to the sound', () => {
  it('cuts 1 kHz by 12 dB with an EQ insert, without the dry signal on top', async () => {
    const input = sine(1000, 0.5);
    const { output } = await playThroughChain([input], [insert('eq', { frequency: 1000, gain: -12, q: 1 })]);
    const from = at(0.1);
    expect(Math.abs(dbOf(rms(output[0], from) / rms(input, from)) + 12)).toBeLessThan(0.5);
  });

  it('adds the untreated signal at unity only when the insert carries a dry level', async () => {
    const input = sine(1000, 0.5);
    const cut = insert('eq', { frequency: 1000, gain: -12, q: 1 }, { dryGain: 1 });
    const { output } = await playThroughChain([input], [cut]);
    const from = at(0.1);
    // 0.251 of the sine in phase plus the sine itself.
    expect(dbOf(rms(output[0], from) / rms(input, from))).toBeCloseTo(dbOf(1 + 10 ** (-12 / 20)), 1);
  });

  it('keeps a +6 dB sine under a −6 dB limiter ceiling after the attack', async () => {
    const input = sine(220, 0.5, 2);
    const { output } = await playThroughChain(
      [input],
      [insert('limiter', { threshold: -1, release: 0.1, ceiling: -6 })],
    );
    expect(peak(output[0].subarray(at(0.05)))).toBeLessThan(10 ** (-6 / 20));
    expect(peak(output[0].subarray(at(0.05)))).toBeGreaterThan(10 ** (-8 / 20));
  });

  it('inverts the polarity with Utility', async () => {
    const input = stereoNoise(0.1);
    const { output } = await playThroughChain(input, [insert('utility', { gain: 0, phaseInvert: 1, mono: 0 })]);
    expect(output[0]).toEqual(input[0].map((v) => -v));
    expect(output[1]).toEqual(input[1].map((v) => -v));
  });

  it('passes audio bit for bit when every insert is bypassed', async () => {
    const input = stereoNoise(0.1);
    const bypassed = [
      insert('eq', { gain: -12 }, { enabled: false }),
      insert('distortion', { drive: 80 }, { enabled: false }),
    ];
    const { output } = await playThroughChain(input, bypassed);
    expect(output[0]).toEqual(input[0]);
    expect(output[1]).toEqual(input[1]);
  });

  it('blends a parallel insert as wet × effect + dry × input', async () => {
    const input = stereoNoise(0.1);
    const inverted = insert('utility', { phaseInvert: 1 }, { wetGain: 0.25, dryGain: 0.75 });
    const { output } = await playThroughChain(input, [inverted]);
    expect(
      maxDifference(
        output[0],
        input[0].map((v) => 0.5 * v),
      ),
    ).toBeLessThan(1e-7);
  });

  it('renders the same through the live chain and the offline chain render', async () => {
    const input = stereoNoise(0.5);
    const chain = [
      insert('eq', { frequency: 800, gain: 6, q: 2 }),
      insert('compressor', { threshold: -30, ratio: 6, attack: 0.003, release: 0.1, knee: 6, makeupGain: 4 }),
      insert('delay', { time: 0.05, feedback: 0.4, wet: 0.3 }),
      insert(
        'chorus',
        { rate: 1.2, depth: 0.004, delay: 0.01, feedback: 0.2, wet: 0.5 },
        { wetGain: 0.6, dryGain: 0.4 },
      ),
      insert('filter', { frequency: 5000, resonance: 0.7, type: 0 }),
    ];
    const { output } = await playThroughChain(input, chain);
    const offline = await renderInsertChain(bufferOf(input), chain, { renderNative: noNative });
    if (!offline.ok) throw new Error(offline.error);
    const level = Math.max(peak(output[0]), peak(output[1]));
    for (const c of [0, 1]) {
      const difference = maxDifference(output[c as 0 | 1], offline.buffer.getChannelData(c));
      expect(dbOf(difference / level)).toBeLessThan(-90);
    }
  });
});

describe('a playing chain', () => {
  it('moves a parameter in place: same audio parameter, new level after a short ramp', async () => {
    const input = sine(1000, 0.5);
    const eq = insert('eq', { frequency: 1000, gain: 0, q: 1 });
    let before: AudioParam | undefined;
    let after: AudioParam | undefined;
    const { output } = await playThroughChain([input], [eq], {
      changes: [
        {
          time: 0.2,
          apply: (chain) => {
            before = chain.getParam(eq.id, 'gain');
            chain.setEffects([{ ...eq, parameters: { ...eq.parameters, gain: -12 } }]);
            after = chain.getParam(eq.id, 'gain');
          },
        },
      ],
    });
    expect(before).toBeInstanceOf(AudioParam);
    expect(after).toBe(before);
    expect(Math.abs(dbOf(rms(output[0], at(0.1), at(0.2)) / rms(input, at(0.1), at(0.2))))).toBeLessThan(0.1);
    expect(Math.abs(dbOf(rms(output[0], at(0.3)) / rms(input, at(0.3))) + 12)).toBeLessThan(0.5);
  });

  it('rebuilds on a type change, crossfading so that nothing clicks', async () => {
    const input = sine(200, 0.5);
    const gainStage = insert('utility', { gain: 0 });
    let before: AudioParam | undefined;
    let after: AudioParam | undefined;
    const { output } = await playThroughChain([input], [gainStage], {
      changes: [
        {
          time: 0.2,
          apply: (chain) => {
            before = chain.getParam(gainStage.id, 'frequency');
            chain.setEffects([{ ...gainStage, type: 'filter', parameters: { frequency: 60, resonance: 1, type: 0 } }]);
            after = chain.getParam(gainStage.id, 'frequency');
          },
        },
      ],
    });
    expect(before).toBeUndefined();
    expect(after).toBeInstanceOf(AudioParam);
    // A 200 Hz sine of 0.5 never moves more than 2π·200·0.5/48000 ≈ 0.013 between samples; a hard
    // switch to the 60 Hz low-pass would jump by most of the amplitude.
    expect(largestStep(output[0], at(0.19), at(0.25))).toBeLessThan(0.015);
    expect(rms(output[0], at(0.3))).toBeLessThan(0.2 * rms(input, at(0.3)));
  });

  it.each([
    ['removing the last insert', [] as ChainInsert[]],
    ['bypassing the last insert', null],
  ])('%s reconnects the source: the audio goes on untouched', async (_name, replacement) => {
    const input = stereoNoise(0.4);
    const half = insert('utility', { gain: -6 });
    const { chain, output } = await playThroughChain(input, [half], {
      changes: [{ time: 0.2, apply: (live) => live.setEffects(replacement ?? [{ ...half, enabled: false }]) }],
    });
    const settled = at(0.2 + CROSSFADE_SECONDS) + 128;
    expect(output[0].subarray(settled)).toEqual(input[0].subarray(settled));
    expect(output[1].subarray(settled)).toEqual(input[1].subarray(settled));
    expect(largestStep(output[0], at(0.19), settled)).toBeLessThan(1.1);
    expect(chain.effectIds()).toEqual(replacement ? [] : [half.id]);
  });
});

describe('inserts that cannot play as stored', () => {
  it('passes an unknown type through, saying so once per type', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const input = stereoNoise(0.1);
    const unknown = insert('vintage-widget-9000', { drive: 1 });
    const { output } = await playThroughChain(input, [unknown, { ...unknown, id: 'effect-twin' }], {
      changes: [{ time: 0.05, apply: (chain) => chain.forceRebuild() }],
    });
    expect(maxDifference(output[0], input[0])).toBeLessThan(1e-6);
    expect(warn.mock.calls.filter(([text]) => String(text).startsWith('Unknown effect type'))).toEqual([
      ['Unknown effect type: vintage-widget-9000, using passthrough'],
    ]);
  });

  it('leaves out an insert whose builder throws, and plays the rest', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const input = stereoNoise(0.1);
    const broken = insert('eq');
    const build: EffectNodeBuilder = (fx, audio, context) => {
      if (fx.id === broken.id) throw new Error('no such node');
      return buildEffectNode(fx, audio, context);
    };
    const { output } = await playThroughChain(input, [broken, insert('utility', { phaseInvert: 1 })], { build });
    expect(output[0]).toEqual(input[0].map((v) => -v));
  });

  it.each<[string, ChainInsert]>([
    [
      'non-finite and non-number values',
      insert('eq', { frequency: Number.NaN, gain: 'loud', q: Number.POSITIVE_INFINITY }),
    ],
    ['no parameters at all', { ...insert('eq'), parameters: {} }],
    [
      'a sidechain source that is no track',
      insert('utility', { gain: 0 }, { sidechainSourceTrackId: 'deleted-track' }),
    ],
  ])('plays an insert with %s at its defaults, with one logged line', async (_name, stored) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const input = stereoNoise(0.2);
    const { output } = await playThroughChain(input, [stored], {
      resolveKey: () => undefined,
      changes: [{ time: 0.1, apply: (chain) => chain.forceRebuild() }],
    });
    // The defaults here are transparent: an EQ at 0 dB, a Utility at 0 dB.
    expect(maxDifference(output[0], input[0])).toBeLessThan(1e-6);
    expect(warn.mock.calls.filter(([text]) => String(text).includes(stored.id))).toHaveLength(1);
  });
});
