// The meter against signals built from the published definitions of EBU Tech 3341 (loudness, true
// peak) and Tech 3342 (loudness range): 1 kHz sines at the given peak levels in dBFS, stereo unless a
// case says otherwise, 48 kHz.
import { describe, expect, it } from 'vitest';
import { LoudnessMeter, measureLoudness } from './loudnessMeter.ts';

const RATE = 48000;

/** Segments of a sine: [peak level dBFS, seconds]; the phase runs on across segments. */
function tone(segments: readonly (readonly [number, number])[], frequency = 1000, rate = RATE): Float32Array {
  const frames = segments.reduce((sum, [, seconds]) => sum + Math.round(seconds * rate), 0);
  const out = new Float32Array(frames);
  let at = 0;
  for (const [db, seconds] of segments) {
    const amplitude = 10 ** (db / 20);
    const end = at + Math.round(seconds * rate);
    for (let i = at; i < end; i++) out[i] = amplitude * Math.sin((2 * Math.PI * frequency * i) / rate);
    at = end;
  }
  return out;
}

function stereo(segments: readonly (readonly [number, number])[]): Float32Array[] {
  const left = tone(segments);
  return [left, left.slice()];
}

function repeat(times: number, pattern: readonly (readonly [number, number])[]): [number, number][] {
  return Array.from({ length: times }, () => pattern.map(([db, s]) => [db, s] as [number, number])).flat();
}

describe('integrated loudness (Tech 3341)', () => {
  it.each([
    { name: '−23 dBFS for 20 s', segments: [[-23, 20]], expected: -23 },
    { name: '−33 dBFS for 20 s', segments: [[-33, 20]], expected: -33 },
    {
      name: '−36, −23, −36 dBFS for 10, 60, 10 s (relative gate)',
      segments: [
        [-36, 10],
        [-23, 60],
        [-36, 10],
      ],
      expected: -23,
    },
    {
      name: '−72, −36, −23, −36, −72 dBFS for 10, 10, 60, 10, 10 s (absolute gate)',
      segments: [
        [-72, 10],
        [-36, 10],
        [-23, 60],
        [-36, 10],
        [-72, 10],
      ],
      expected: -23,
    },
    {
      name: '−26, −20, −26 dBFS for 20, 20.1, 20 s',
      segments: [
        [-26, 20],
        [-20, 20.1],
        [-26, 20],
      ],
      expected: -23,
    },
  ] as const)('$name reads $expected LUFS ±0.1', ({ segments, expected }) => {
    const result = measureLoudness(stereo(segments), RATE);
    expect(Math.abs(result.integrated - expected)).toBeLessThanOrEqual(0.1);
  });

  it('five channels weigh the surrounds 1.41: L, R −28, C −24, Ls, Rs −30 dBFS read −23 LUFS', () => {
    const channels = [-28, -28, -24, -30, -30].map((db) => tone([[db, 20]]));
    expect(Math.abs(measureLoudness(channels, RATE).integrated + 23)).toBeLessThanOrEqual(0.1);
  });

  it('measures the same at 44.1 kHz and 96 kHz (filters designed per rate)', () => {
    for (const rate of [44100, 96000]) {
      const left = tone([[-23, 10]], 1000, rate);
      expect(Math.abs(measureLoudness([left, left], rate).integrated + 23)).toBeLessThanOrEqual(0.1);
    }
  });
});

describe('momentary and short-term loudness (Tech 3341)', () => {
  it.each([-23, -33])('a steady %d dBFS stereo sine reads that many LUFS, momentary and short-term', (db) => {
    const result = measureLoudness(stereo([[db, 20]]), RATE);
    expect(Math.abs(result.momentary - db)).toBeLessThanOrEqual(0.1);
    expect(Math.abs(result.shortTerm - db)).toBeLessThanOrEqual(0.1);
    expect(Math.abs(result.maxMomentary - db)).toBeLessThanOrEqual(0.1);
  });

  it('20 × [1.34 s at −20, 1.66 s at −30 dBFS] holds short-term at −23 LUFS once 3 s have passed', () => {
    const result = measureLoudness(
      stereo(
        repeat(20, [
          [-20, 1.34],
          [-30, 1.66],
        ]),
      ),
      RATE,
    );
    const settled = result.shortTermSeries.subarray(29);
    expect(settled.length).toBeGreaterThan(500);
    for (const value of settled) expect(Math.abs(value + 23)).toBeLessThanOrEqual(0.1);
  });

  it('[0.18 s at −20, 0.22 s at −30 dBFS] repeated holds momentary at −23 LUFS once 400 ms have passed', () => {
    const result = measureLoudness(
      stereo(
        repeat(25, [
          [-20, 0.18],
          [-30, 0.22],
        ]),
      ),
      RATE,
    );
    const settled = result.momentarySeries.subarray(3);
    for (const value of settled) expect(Math.abs(value + 23)).toBeLessThanOrEqual(0.1);
  });

  it('a full-scale 997 Hz mono sine reads about −3.0 LUFS momentary: mono is one channel, not two', () => {
    const mono = tone([[0, 2]], 997);
    expect(measureLoudness([mono], RATE).momentary).toBeCloseTo(-3.01, 1);
    // The same signal on both sides of a stereo file is two channels' worth: 3 dB louder.
    expect(measureLoudness([mono, mono], RATE).momentary).toBeCloseTo(0, 1);
  });
});

describe('loudness range (Tech 3342)', () => {
  it.each([
    {
      name: '−20 then −30 dBFS, 20 s each',
      segments: [
        [-20, 20],
        [-30, 20],
      ],
      expected: 10,
    },
    {
      name: '−20 then −15 dBFS, 20 s each',
      segments: [
        [-20, 20],
        [-15, 20],
      ],
      expected: 5,
    },
    {
      name: '−40 then −20 dBFS, 20 s each',
      segments: [
        [-40, 20],
        [-20, 20],
      ],
      expected: 20,
    },
    {
      name: '−50, −35, −20, −35, −50 dBFS, 20 s each',
      segments: [
        [-50, 20],
        [-35, 20],
        [-20, 20],
        [-35, 20],
        [-50, 20],
      ],
      expected: 15,
    },
  ] as const)('$name reads $expected LU ±1', ({ segments, expected }) => {
    expect(Math.abs(measureLoudness(stereo(segments), RATE).lra - expected)).toBeLessThanOrEqual(1);
  });
});

describe('true peak (Tech 3341, 48 kHz)', () => {
  /** A stereo sine whose continuous peak is −6 dBFS, sampled at a phase that hides it from the samples. */
  function hiddenPeak(frequency: number, phase: number): Float32Array[] {
    const amplitude = 10 ** (-6 / 20);
    const left = new Float32Array(RATE);
    for (let i = 0; i < left.length; i++) left[i] = amplitude * Math.sin((2 * Math.PI * frequency * i) / RATE + phase);
    return [left, left.slice()];
  }

  it.each([
    [12000, Math.PI / 4],
    [19200, Math.PI / 8],
    [9600, Math.PI / 5],
    [1000, 0.1],
  ])('a %d Hz sine peaking at −6 dBFS between samples reads −6 dBTP (+0.2/−0.4)', (frequency, phase) => {
    const result = measureLoudness(hiddenPeak(frequency, phase), RATE);
    expect(result.truePeak).toBeGreaterThanOrEqual(-6.4);
    expect(result.truePeak).toBeLessThanOrEqual(-5.8);
  });

  it('shows an inter-sample peak above the sample peak', () => {
    const result = measureLoudness(hiddenPeak(12000, Math.PI / 4), RATE);
    expect(result.samplePeak).toBeCloseTo(-9.01, 1);
    expect(result.truePeak - result.samplePeak).toBeGreaterThan(2.5);
  });
});

describe('the live meter', () => {
  it('silence reads −∞ LUFS everywhere, range 0 and no peak', () => {
    const meter = new LoudnessMeter(RATE, 2);
    const silent = new Float32Array(RATE * 5);
    meter.process([silent, silent]);
    expect(meter.read()).toMatchObject({
      momentary: -Infinity,
      shortTerm: -Infinity,
      integrated: -Infinity,
      lra: 0,
      truePeak: -Infinity,
      samplePeak: -Infinity,
    });
    expect(new LoudnessMeter(RATE, 1).read().integrated).toBe(-Infinity);
  });

  it('fed in uneven blocks reads exactly what one pass over the whole signal reads', () => {
    const signal = stereo([
      [-30, 4],
      [-18, 3],
      [-40, 2],
    ]);
    const whole = measureLoudness(signal, RATE);
    const meter = new LoudnessMeter(RATE, 2);
    for (let at = 0, size = 128; at < signal[0]!.length; at += size, size = size === 128 ? 1000 : 128) {
      meter.process(signal.map((channel) => channel.subarray(at, at + size)));
    }
    const live = meter.read();
    for (const key of ['momentary', 'shortTerm', 'integrated', 'lra', 'truePeak'] as const) {
      expect(live[key]).toBeCloseTo(whole[key], 9);
    }
  });

  it('reset forgets everything measured', () => {
    const meter = new LoudnessMeter(RATE, 2);
    const loud = stereo([[-10, 1]]);
    meter.process(loud);
    meter.reset();
    meter.process(stereo([[-30, 1]]));
    expect(meter.read().integrated).toBeCloseTo(-30, 1);
    expect(meter.read().truePeak).toBeCloseTo(-30, 1);
  });

  it('refuses blocks that do not match its channels', () => {
    const meter = new LoudnessMeter(RATE, 2);
    expect(() => meter.process([new Float32Array(4)])).toThrow('The meter measures 2 channels, not 1');
    expect(() => meter.process([new Float32Array(4), new Float32Array(5)])).toThrow('Channel blocks differ in length');
    expect(() => new LoudnessMeter(0, 2)).toThrow('Sample rate 0 is not a rate');
  });
});
