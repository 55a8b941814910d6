import { describe, expect, it } from 'vitest';
import { noise, rms, runProcessor, setSampleRate, sine } from './workletTestKit.ts';
import { GateProcessor } from './gate-processor.ts';
import { ExpanderProcessor } from './expander-processor.ts';
import { TransientProcessor } from './transient-processor.ts';
import { DyneqDetectorProcessor } from './dyneq-detector-processor.ts';

const RATE = 8_000;
setSampleRate(RATE);

describe('gate-processor', () => {
  it('starts closed, opens above the threshold and lets the loud part through', () => {
    const quiet = sine(RATE / 2, 220, RATE, 0.001); // −66 dBFS: below the −40 dB threshold
    const loud = sine(RATE / 2, 220, RATE, 0.5);
    const signal = new Float32Array(RATE);
    signal.set(quiet);
    signal.set(loud, quiet.length);
    const [out] = runProcessor(new GateProcessor(), [signal], { params: { threshold: -40, range: -80 } });
    // Closed from the first sample: the quiet part sits at the −80 dB floor.
    expect(rms(out!, 0, quiet.length)).toBeLessThan(rms(signal, 0, quiet.length) * 2e-4);
    // The first loud sample is still mostly gated; 10 ms later the gate is open.
    const onset = quiet.length + 1;
    expect(Math.abs(out![onset]!)).toBeLessThan(Math.abs(signal[onset]!) * 0.2);
    const open = quiet.length + RATE / 100;
    expect(rms(out!, open, signal.length)).toBeCloseTo(rms(signal, open, signal.length), 3);
  });

  it('detects on the loudest channel and gates both channels alike', () => {
    const left = sine(RATE / 4, 300, RATE, 0.5);
    const right = sine(RATE / 4, 500, RATE, 0.001);
    const [outL, outR] = runProcessor(new GateProcessor(), [left, right]);
    const tail = RATE / 8;
    expect(rms(outL!, tail)).toBeCloseTo(rms(left, tail), 3);
    expect(rms(outR!, tail)).toBeCloseTo(rms(right, tail), 6);
  });
});

describe('expander-processor', () => {
  // A square wave of ±0.01 has a constant magnitude, so the envelope settles exactly at −40 dB.
  const quiet = Float32Array.from({ length: RATE }, (_, i) => (i % 2 ? 0.01 : -0.01));
  const settled = RATE / 2;
  it.each([
    [-20, 2, -20],
    [-20, 3, -40],
    [-30, 20, -60], // floored at −60 dB
    [-50, 4, 0], // above the threshold: untouched
  ])('threshold %d dB, ratio %d: a −40 dB signal changes by %d dB', (threshold, ratio, expected) => {
    const [out] = runProcessor(new ExpanderProcessor(), [quiet], { params: { threshold, ratio } });
    expect(20 * Math.log10(rms(out!, settled) / rms(quiet, settled))).toBeCloseTo(expected, 2);
  });
});

describe('transient-processor', () => {
  it('is an exact pass-through at neutral settings', () => {
    const signal = noise(1024);
    const [out] = runProcessor(new TransientProcessor(), [signal], { params: { attack: 0, sustain: 0 } });
    expect(out).toEqual(signal);
  });

  it('lifts the onset of a note when attack is raised', () => {
    const note = new Float32Array(RATE / 2);
    note.set(sine(RATE / 4, 200, RATE, 0.5), RATE / 8);
    const [out] = runProcessor(new TransientProcessor(), [note], { params: { attack: 1, sustain: 0 } });
    const onset = [RATE / 8, RATE / 8 + 80] as const;
    expect(rms(out!, ...onset)).toBeGreaterThan(rms(note, ...onset) * 1.5);
  });
});

describe('dyneq-detector-processor', () => {
  // Constant magnitude 0.5: the envelope settles at −6.02 dB, 23.98 dB over a −30 dB threshold.
  const loudBand = Float32Array.from({ length: RATE }, (_, i) => (i % 2 ? 0.5 : -0.5));
  it.each([
    ['cut', 1, -1],
    ['boost', -1, 1],
  ])('in %s mode moves the band by (over × (1 − 1/ratio)) dB', (_, mode, sign) => {
    const [gainDb] = runProcessor(new DyneqDetectorProcessor(), [loudBand], {
      outputChannels: 1,
      params: { threshold: -30, ratio: 4, mode, staticGain: 2 },
    });
    expect(gainDb![RATE - 1]! - 2).toBeCloseTo(sign * 23.98 * 0.75, 2);
  });

  it('holds the static gain when the input is missing', () => {
    const detector = new DyneqDetectorProcessor();
    const out = [[new Float32Array(128)]];
    detector.process([[]], out, { staticGain: Float32Array.of(-6) });
    expect(out[0]![0]!.every((v) => v === -6)).toBe(true);
  });
});
