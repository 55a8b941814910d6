import { afterEach, describe, expect, it, vi } from 'vitest';
import { EFFECT_BUILDERS, buildEffectNode, createEffectBuildContext } from '../../../audio/effects/buildEffectNode';
import { getAnalysers } from '../../../audio/effects/analysisRegistry';
import { EFFECT_PARAMS } from '../../../audio/effects/effectParams';
import { compressorMakeupGain } from '../../../audio/effects/compressorMakeup';
import type { BuildableInsert } from '../../../audio/effects/buildEffectNode';
import { insertOf, impulse, levelChangeDb, maxDifference, noise, peak, renderEffect, rms, sine } from './renderEffect';

const TYPES = Object.keys(EFFECT_BUILDERS);
const stereoNoise = (frames: number) => [noise(frames, 0.5, 1), noise(frames, 0.5, 2)] as const;

afterEach(() => {
  vi.restoreAllMocks();
});

describe('every effect type', () => {
  it.each(TYPES)('%s renders finite audio at its defaults', async (type) => {
    const [left, right] = await renderEffect(insertOf(type), stereoNoise(2048));
    expect(left.every(Number.isFinite) && right.every(Number.isFinite)).toBe(true);
    expect(rms(left) + rms(right)).toBeGreaterThan(0);
  });

  // Every parameter far beyond its range (or not a number) sounds exactly like its bound (or its
  // default): a builder that skipped a clamp would throw on a node option, produce non-finite output,
  // or differ from the clamped render.
  it.each(TYPES.flatMap((type) => [1e12, -1e12, NaN].map((value) => [type, value] as const)))(
    '%s takes every parameter at %d as its clamped value',
    async (type, value) => {
      const table = EFFECT_PARAMS[type as keyof typeof EFFECT_PARAMS];
      const names = Object.keys(table) as (keyof typeof table)[];
      const bound = ([defaultValue, lo, hi]: readonly [number, number, number]) =>
        Number.isNaN(value) ? defaultValue : value > 0 ? hi : lo;
      const extreme = Object.fromEntries(names.map((name) => [name, value]));
      const clamped = Object.fromEntries(names.map((name) => [name, bound(table[name])]));
      const [left, right] = await renderEffect(insertOf(type, extreme), stereoNoise(1024));
      const expected = await renderEffect(insertOf(type, clamped), stereoNoise(1024));
      expect(left.every(Number.isFinite) && right.every(Number.isFinite)).toBe(true);
      // Not bit-exact: Chromium's vector paths may round modulated delays differently between runs.
      expect(maxDifference(left, expected[0])).toBeLessThan(1e-4);
      expect(maxDifference(right, expected[1])).toBeLessThan(1e-4);
    },
  );

  // The bounds themselves, from the documented ranges: the gain an out-of-range value ends up at.
  const compressorMakeupDb = 20 * Math.log10(compressorMakeupGain({ threshold: -24, knee: 30, ratio: 12 }));
  const clampedGains: [string, Record<string, number>, number | 'noise', number][] = [
    ['utility', { gain: 1e12 }, 'noise', 24],
    ['utility', { gain: -1e12 }, 'noise', -24],
    ['reverb', { wet: -1e12, dry: 1e12 }, 'noise', 20 * Math.log10(4)],
    ['eq', { frequency: 1000, q: 1, gain: 1e12 }, 1000, 40],
    ['eq', { frequency: 1000, q: 1, gain: -1e12 }, 1000, -40],
    ['graphic-eq', { band5: 1e12 }, 1000, 12],
    ['graphic-eq', { band5: -1e12 }, 1000, -12],
    // Quiet material below the threshold: the make-up parameter plus the compressor's own.
    ['compressor', { makeupGain: 1e12 }, 1000, 24 + compressorMakeupDb],
    [
      'glue-compressor',
      { makeupGain: -1e12 },
      1000,
      -24 + 20 * Math.log10(compressorMakeupGain({ threshold: -18, knee: 12, ratio: 2 })),
    ],
  ];
  it.each(clampedGains)('%s %j on %s comes out at %d dB', async (type, parameters, signal, expectedDb) => {
    if (signal === 'noise') {
      const input = stereoNoise(1024);
      const [left, right] = await renderEffect(insertOf(type, parameters), input);
      const k = 10 ** (expectedDb / 20);
      expect(
        maxDifference(
          left,
          input[0].map((v) => v * k),
        ),
      ).toBeLessThan(1e-5 * k);
      expect(
        maxDifference(
          right,
          input[1].map((v) => v * k),
        ),
      ).toBeLessThan(1e-5 * k);
    } else {
      const input = sine(signal, -70, 48000);
      const [left] = await renderEffect(insertOf(type, parameters), [input], { sampleRate: 48000 });
      expect(levelChangeDb(left, input)).toBeCloseTo(expectedDb, 1);
    }
  });
});

describe('neutral settings are transparent', () => {
  const neutral: [string, Record<string, number>][] = [
    ['eq', { gain: 0 }],
    ['graphic-eq', {}],
    ['tilt-eq', { tilt: 0 }],
    ['utility', { gain: 0 }],
    ['mid-side', { midGain: 1, sideGain: 1 }],
    ['delay', { wet: 0 }],
    ['multitap-delay', { mix: 0 }],
    ['reverb', { wet: 0, dry: 1 }],
    ['convolution-reverb', { wet: 0, dry: 1 }],
    ['gated-reverb', { mix: 0 }],
    ['shimmer-reverb', { mix: 0 }],
    ['chorus', { wet: 0 }],
    ['flanger', { wet: 0 }],
    ['phaser', { wet: 0 }],
    ['tremolo', { depth: 0 }],
    ['trance-gate', { depth: 0 }],
    ['auto-pan', { depth: 0 }],
    ['ring-mod', { mix: 0 }],
    ['saturation', { mix: 0 }],
    ['transient-shaper', { attack: 0, sustain: 0 }],
    ['beat-repeat', { active: 0 }],
    ['pitch-shift', { semitones: 0 }],
    ['dynamic-eq', { mix: 0 }],
    ['spectrum-analyzer', {}],
    ['phase-meter', {}],
    ['tuner', {}],
    ['no-such-effect', {}],
    ['external', {}],
  ];
  it.each(neutral)('%s %j', async (type, parameters) => {
    const input = stereoNoise(2048);
    const output = await renderEffect(insertOf(type, parameters), input);
    expect(maxDifference(output[0], input[0])).toBeLessThan(1e-5);
    expect(maxDifference(output[1], input[1])).toBeLessThan(1e-5);
  });
});

describe('a mono source through an effect that splits channels', () => {
  // A channel splitter takes a mono input as [x, 0]: without an explicit up-mix the signal comes
  // out on the left only.
  it.each([
    ['mid-side', { midGain: 1, sideGain: 1 }],
    ['mid-side', { midGain: 1, sideGain: 4 }],
    ['stereo-imager', { lowWidth: 0, midWidth: 1, highWidth: 2 }],
  ])('%s %j gives the same signal on both sides', async (type, parameters) => {
    const input = noise(2048);
    const [left, right] = await renderEffect(insertOf(type, parameters), [input]);
    expect(maxDifference(left, right)).toBeLessThan(1e-6);
    // The stereo imager's band split is an all-pass: the level, not the waveform, is kept.
    if (type === 'mid-side') expect(maxDifference(left, input)).toBeLessThan(1e-6);
    else expect(rms(left) / rms(input)).toBeCloseTo(1, 1);
  });

  it('a phase meter reads the mono source on both of its analysers', async () => {
    const audio = new OfflineAudioContext({ numberOfChannels: 2, length: 2048, sampleRate: 8000 });
    const buffer = audio.createBuffer(1, 2048, 8000);
    buffer.copyToChannel(noise(2048), 0);
    const source = new AudioBufferSourceNode(audio, { buffer });
    source.connect(
      buildEffectNode(insertOf('phase-meter', {}, { id: 'mono-meter' }), audio, createEffectBuildContext()),
    );
    source.start();
    await audio.startRendering();
    const reads = (getAnalysers('mono-meter') ?? []).map((analyser) => {
      const data = new Float32Array(analyser.fftSize);
      analyser.getFloatTimeDomainData(data);
      return data;
    });
    expect(reads).toHaveLength(2);
    const [left, right] = reads as [Float32Array, Float32Array];
    expect(rms(left)).toBeGreaterThan(0.1);
    expect(maxDifference(left, right)).toBe(0);
  });
});

describe('documented gains and timings', () => {
  it('utility at +6 dB with phase invert outputs about −2 × the input', async () => {
    const input = stereoNoise(1024);
    const [left, right] = await renderEffect(insertOf('utility', { gain: 6, phaseInvert: 1 }), input);
    const expected = -(10 ** (6 / 20));
    for (const [out, source] of [
      [left, input[0]],
      [right, input[1]],
    ] as const) {
      expect(
        maxDifference(
          out,
          source.map((v) => v * expected),
        ),
      ).toBeLessThan(1e-5);
    }
    expect(expected).toBeCloseTo(-2, 1);
  });

  it('utility mono puts (L + R) / 2 on both sides', async () => {
    const input = stereoNoise(1024);
    const [left, right] = await renderEffect(insertOf('utility', { mono: 1 }), input);
    const mean = input[0].map((v, i) => (v + (input[1][i] ?? NaN)) / 2);
    expect(maxDifference(left, mean)).toBeLessThan(1e-6);
    expect(maxDifference(right, mean)).toBeLessThan(1e-6);
  });

  it('a delay synced to 120 BPM at half a beat waits 0.25 s; time 0 also means half a beat', async () => {
    for (const time of [0.5, 0]) {
      const [left] = await renderEffect(insertOf('delay', { syncBpm: 120, time, wet: 1, feedback: 0 }), [
        impulse(4000),
      ]);
      expect(left[0]).toBeCloseTo(1, 6);
      expect(left[2000]).toBeCloseTo(1, 6);
      expect(rms(left, 1, 2000)).toBe(0);
    }
  });

  it('a trance gate at depth 1 alternates between full level and silence (its square is not normalised)', async () => {
    const ones = new Float32Array(8000).fill(1);
    const [left] = await renderEffect(insertOf('trance-gate', { depth: 1, rate: 4 }), [ones]);
    const levels = Array.from({ length: 8 }, (_, q) => left[q * 1000 + 500] ?? NaN);
    // 4 Hz square at 8 kHz: 1000 frames up, 1000 down.
    for (const [q, level] of levels.entries()) expect(level).toBeCloseTo(q % 2 === 0 ? 1 : 0, 2);
  });

  it('a phaser with feedback still sounds (its loop holds a DelayNode, or Web Audio mutes it)', async () => {
    const input = stereoNoise(4096);
    const [left] = await renderEffect(insertOf('phaser', { wet: 1, feedback: 0.6 }), input);
    expect(rms(left, 2048)).toBeGreaterThan(0.1);
  });

  it('a shimmer reverb with its octave feedback still sounds (its loop holds a DelayNode)', async () => {
    const [left] = await renderEffect(insertOf('shimmer-reverb', { mix: 1, shimmer: 0.5 }), stereoNoise(8000), {
      sampleRate: 16000,
    });
    expect(rms(left, 4000)).toBeGreaterThan(0.01);
  });
});

describe('reverb tails decay', () => {
  const decayCases: [string, Record<string, number>, boolean][] = [
    ['reverb', { wet: 1, dry: 0, decay: 1, size: 0.2 }, true],
    ['reverb', { wet: 1, dry: 0, decay: 1, size: 0.2 }, false],
    ['convolution-reverb', { wet: 1, dry: 0, decay: 1, size: 0.2 }, true],
    ['convolution-reverb', { wet: 1, dry: 0, decay: 1, size: 0.2 }, false],
    ['shimmer-reverb', { mix: 1, shimmer: 0 }, true],
    ['gated-reverb', { mix: 1, size: 1, hold: 0.3 }, true],
  ];
  it.each(decayCases)('%s %j (worklets %s)', async (type, parameters, worklets) => {
    const rate = 16000;
    const [left, right] = await renderEffect(
      insertOf(type, parameters),
      [impulse(rate * 2, 16), impulse(rate * 2, 16)],
      {
        sampleRate: rate,
        worklets,
      },
    );
    const early = rms(left, rate * 0.05, rate * 0.25) + rms(right, rate * 0.05, rate * 0.25);
    const late = rms(left, rate * 1.5, rate * 2) + rms(right, rate * 1.5, rate * 2);
    expect(early).toBeGreaterThan(1e-4);
    expect(late).toBeLessThan(early * 0.05);
  });

  it('a gated reverb stops dead after its hold', async () => {
    const rate = 16000;
    const [left] = await renderEffect(
      insertOf('gated-reverb', { mix: 1, size: 2, decay: 0.5, hold: 0.2 }),
      [impulse(rate)],
      {
        sampleRate: rate,
      },
    );
    expect(rms(left, rate * 0.05, rate * 0.15)).toBeGreaterThan(1e-4);
    expect(peak(left.subarray(rate * 0.21))).toBeLessThan(1e-6);
  });
});

describe('worklet fallbacks', () => {
  it('a failed registration warns, is retried later, and builders take their fallbacks', async () => {
    const { registerWorklets } = await import('../../../audio/worklets/registerWorklets');
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const audio = new OfflineAudioContext({ numberOfChannels: 2, length: 2048, sampleRate: 8000 });
    const addModule = vi.fn(() => Promise.reject(new Error('blocked')));
    Object.defineProperty(audio, 'audioWorklet', { value: { addModule } });
    expect(await registerWorklets(audio)).toBe(false);
    expect(warn).toHaveBeenCalledWith(
      'AudioWorklet registration failed, falling back to ScriptProcessor:',
      expect.any(Error),
    );
    expect(await registerWorklets(audio)).toBe(false);
    expect(addModule.mock.calls.length).toBeGreaterThan(1);

    const node = buildEffectNode(insertOf('noise-gate'), audio, createEffectBuildContext());
    expect(node).toBeInstanceOf(GainNode);
    expect(warn).toHaveBeenCalledWith(expect.stringMatching(/noise-gate.*gate-processor/), expect.anything());
  });

  /** Renders without the worklet processors, so the builders take their fallbacks. */
  const renderFallback = (insert: BuildableInsert, input: readonly Float32Array[], sampleRate = 8000) =>
    renderEffect(insert, input, { worklets: false, sampleRate });

  // Each check fails for a plain pass-through.
  const behaviours = {
    'passes through': async (insert: BuildableInsert) => {
      const input = stereoNoise(2048);
      const [left, right] = await renderFallback(insert, input);
      expect(maxDifference(left, input[0])).toBeLessThan(1e-6);
      expect(maxDifference(right, input[1])).toBeLessThan(1e-6);
    },
    // A sine 20 dB louder comes out less than 19 dB louder.
    compresses: async (insert: BuildableInsert) => {
      const loud = sine(250, -1, 8000);
      const quiet = sine(250, -21, 8000);
      const [loudOut] = await renderFallback(insert, [loud]);
      const [quietOut] = await renderFallback(insert, [quiet]);
      const stepDb = 20 + levelChangeDb(loudOut, loud) - levelChangeDb(quietOut, quiet);
      expect(stepDb).toBeLessThan(19);
      expect(stepDb).toBeGreaterThan(0);
    },
    // A quiet 16 kHz sine comes out 2 + 3 × 0.8 dB louder than a quiet 200 Hz one.
    shelves: async (insert: BuildableInsert) => {
      const [low, high] = [sine(200, -40, 48000), sine(16000, -40, 48000)];
      const [lowOut] = await renderFallback(insert, [low], 48000);
      const [highOut] = await renderFallback(insert, [high], 48000);
      expect(levelChangeDb(highOut, high) - levelChangeDb(lowOut, low)).toBeCloseTo(4.4, 0);
    },
    // Four bits: every sample lands on a step of 1/16, at most half a step from the input.
    shapes: async (insert: BuildableInsert) => {
      const input = stereoNoise(2048);
      const [left] = await renderFallback(insert, input);
      const onStep = left.filter((v) => Math.abs(v * 16 - Math.round(v * 16)) < 1e-4).length;
      expect(onStep / left.length).toBeGreaterThan(0.99);
      expect(maxDifference(left, input[0])).toBeLessThanOrEqual(1 / 32 + 1e-4);
      expect(maxDifference(left, input[0])).toBeGreaterThan(0.02);
    },
    // An impulse leaves a tail, different on each side, long after it has passed.
    convolves: async (insert: BuildableInsert) => {
      const [left, right] = await renderFallback(insert, [impulse(4000), impulse(4000)]);
      expect(rms(left, 800, 1600)).toBeGreaterThan(1e-3);
      expect(maxDifference(left.subarray(800), right.subarray(800))).toBeGreaterThan(1e-3);
    },
    // A +6 dB band stays +6 dB for a quiet and a loud signal alike.
    static: async (insert: BuildableInsert) => {
      for (const db of [-50, -6]) {
        const input = sine(1000, db, 8000);
        const [output] = await renderFallback(insert, [input]);
        expect(levelChangeDb(output, input)).toBeCloseTo(6, 1);
      }
    },
  };

  const loudBand = { id: 'b', frequency: 1000, q: 1, gainDb: 6, thresholdDb: -60, ratio: 8, mode: 'cut' };
  const fallbacks: [string, string, Record<string, number>, keyof typeof behaviours, Partial<BuildableInsert>?][] = [
    ['noise-gate', 'gate-processor', {}, 'passes through'],
    ['pitch-shift', 'pitch-shift-processor', { semitones: 7 }, 'passes through'],
    ['frequency-shifter', 'freq-shift-processor', {}, 'passes through'],
    ['beat-repeat', 'beat-repeat-processor', { active: 1 }, 'passes through'],
    ['expander', 'expander-processor', {}, 'compresses'],
    ['transient-shaper', 'transient-processor', {}, 'compresses'],
    ['noise-removal', 'spectral-gate-processor', {}, 'compresses'],
    ['vocal-tuning', 'autotune-processor', {}, 'shelves'],
    ['bitcrusher', 'bitcrush-processor', { bits: 4 }, 'shapes'],
    ['reverb', 'reverb-processor', { wet: 1, dry: 0 }, 'convolves'],
    ['dynamic-eq', 'dyneq-detector-processor', {}, 'static', { dynamicBands: [loudBand] }],
  ];
  it.each(fallbacks)(
    '%s without "%s" %j %s, with a warning naming both',
    async (type, processor, parameters, behaviour, extra) => {
      const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
      await behaviours[behaviour](insertOf(type, parameters, extra));
      expect(warn).toHaveBeenCalledWith(expect.stringMatching(new RegExp(`${type}.*${processor}`)), expect.anything());
      if (type === 'dynamic-eq')
        expect(warn).toHaveBeenCalledWith('dynamic-eq: detector worklet unavailable, band is static');
    },
  );

  it('two fallback reverbs in one build context share one generated impulse', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const audio = new OfflineAudioContext({ numberOfChannels: 2, length: 128, sampleRate: 8000 });
    const context = createEffectBuildContext();
    buildEffectNode(insertOf('reverb', { size: 0.3 }), audio, context);
    buildEffectNode(insertOf('reverb', { size: 0.3 }), audio, context);
    expect(context.impulseCache.size).toBe(1);
    buildEffectNode(insertOf('reverb', { size: 0.4 }), audio, context);
    expect(context.impulseCache.size).toBe(2);
  });
});

describe('graph contracts', () => {
  it('the reverb input carries its named parameters', async () => {
    const audio = new OfflineAudioContext({ numberOfChannels: 2, length: 128, sampleRate: 8000 });
    const { registerWorklets } = await import('../../../audio/worklets/registerWorklets');
    await registerWorklets(audio);
    const node = buildEffectNode(
      insertOf('reverb', { decay: 4, wet: 0.5 }),
      audio,
      createEffectBuildContext(),
    ) as unknown as Record<string, AudioParam>;
    const names = [
      'Wet',
      'Dry',
      'Size',
      'Decay',
      'Damping',
      'Diffusion',
      'Predelay',
      'LowCut',
      'HighCut',
      'ModDepth',
      'ModRate',
      'Width',
      'Early',
      'Freeze',
    ];
    for (const name of names) expect(node[`rv${name}`]).toBeInstanceOf(AudioParam);
    expect(node.rvDecay?.value).toBe(4);
    expect(node.rvWet?.value).toBe(0.5);
  });

  it('single-node effects carry their clamped values', () => {
    const audio = new OfflineAudioContext({ numberOfChannels: 2, length: 128, sampleRate: 48000 });
    const context = createEffectBuildContext();
    const eq = buildEffectNode(insertOf('eq', { frequency: 1e9, q: -5, gain: 99 }), audio, context) as BiquadFilterNode;
    expect([eq.type, eq.frequency.value, eq.Q.value, eq.gain.value]).toEqual([
      'peaking',
      20000,
      Math.fround(0.0001),
      40,
    ]);
    const filter = buildEffectNode(insertOf('filter', { type: 3.9 }), audio, context) as BiquadFilterNode;
    expect(filter.type).toBe('notch');
    const comp = buildEffectNode(
      insertOf('compressor', { ratio: 1e9, knee: -1 }),
      audio,
      context,
    ) as DynamicsCompressorNode;
    expect([comp.ratio.value, comp.knee.value, comp.threshold.value]).toEqual([20, 0, -24]);
    const spectrum = buildEffectNode(
      insertOf('spectrum-analyzer', { fftSize: 3000, minDb: -10, maxDb: -50 }),
      audio,
      context,
    ) as AnalyserNode;
    expect([spectrum.fftSize, spectrum.minDecibels, spectrum.maxDecibels]).toEqual([4096, -20, -10]); // 2^round(log2 3000)
  });

  it('modulation builders hand every LFO they start to the build context', () => {
    const audio = new OfflineAudioContext({ numberOfChannels: 2, length: 128, sampleRate: 8000 });
    const context = createEffectBuildContext();
    buildEffectNode(insertOf('phaser', { stages: 5 }), audio, context);
    expect(context.chorusLFOs).toHaveLength(6); // stages 5 builds 6 all-passes, one LFO each
    buildEffectNode(insertOf('phaser', { stages: 30 }), audio, context);
    expect(context.chorusLFOs).toHaveLength(18);
    buildEffectNode(insertOf('tape-wobble'), audio, context);
    buildEffectNode(insertOf('doubler'), audio, context);
    expect(context.chorusLFOs).toHaveLength(22);
  });

  it('meters register their analysers under the insert id until disconnected', () => {
    const audio = new OfflineAudioContext({ numberOfChannels: 2, length: 128, sampleRate: 8000 });
    const node = buildEffectNode(insertOf('phase-meter', {}, { id: 'meter-1' }), audio, createEffectBuildContext());
    expect(getAnalysers('meter-1')).toHaveLength(2);
    node.disconnect();
    expect(getAnalysers('meter-1')).toBeUndefined();
  });

  it('a composite effect connects from its output and disconnects both ends', async () => {
    const input = stereoNoise(1024);
    const audio = new OfflineAudioContext({ numberOfChannels: 2, length: 1024, sampleRate: 8000 });
    const buffer = audio.createBuffer(2, 1024, 8000);
    input.forEach((channel, c) => buffer.copyToChannel(channel, c));
    const source = new AudioBufferSourceNode(audio, { buffer });
    const effect = buildEffectNode(insertOf('utility', { gain: -6, mono: 1 }), audio, createEffectBuildContext());
    source.connect(effect);
    effect.connect(audio.destination);
    effect.disconnect();
    source.start();
    const rendered = await audio.startRendering();
    expect(peak(rendered.getChannelData(0))).toBe(0);
  });
});
