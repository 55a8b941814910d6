import { describe, expect, it } from 'vitest';
import { noise, rms, runProcessor, setSampleRate, sine, toneLevel } from './workletTestKit.ts';
import { PitchShiftProcessor } from './pitch-shift-processor.ts';
import { SpectralGateProcessor } from './spectral-gate-processor.ts';

const RATE = 16_000;
setSampleRate(RATE);

describe('pitch-shift-processor', () => {
  it('passes 0.04 semitones through exactly', () => {
    const signal = noise(4096);
    const [left, right] = runProcessor(new PitchShiftProcessor(), [signal], {
      outputChannels: 2,
      params: { semitones: 0.04 },
    });
    expect(left).toEqual(signal);
    expect(right).toEqual(signal);
  });

  it('shifts a tone up an octave after one frame of latency', () => {
    const tone = sine(RATE, 250, RATE, 0.5);
    const [out] = runProcessor(new PitchShiftProcessor(), [tone], { params: { semitones: 12 } });
    const settled = 4096;
    expect(toneLevel(out!, 500, RATE, settled)).toBeGreaterThan(0.3);
    expect(toneLevel(out!, 250, RATE, settled)).toBeLessThan(0.05);
    expect(rms(out!, 0, 2048)).toBeLessThan(1e-3);
  });

  it('gives identical left and right outputs for a mono input', () => {
    const [left, right] = runProcessor(new PitchShiftProcessor(), [noise(8192)], {
      outputChannels: 2,
      params: { semitones: -5 },
    });
    expect(rms(left!)).toBeGreaterThan(0.05);
    expect(right).toEqual(left);
  });
});

describe('spectral-gate-processor', () => {
  it('gives identical left and right outputs for a mono input', () => {
    const [left, right] = runProcessor(new SpectralGateProcessor(), [noise(8192)], {
      outputChannels: 2,
      params: { reduction: 0.8, declick: 0.6 },
    });
    expect(rms(left!)).toBeGreaterThan(0.01);
    expect(right).toEqual(left);
  });

  it('passes the input straight through when both controls are below 0.02', () => {
    const signal = noise(1024);
    const [out] = runProcessor(new SpectralGateProcessor(), [signal], { params: { reduction: 0.01, declick: 0 } });
    expect(out).toEqual(signal);
  });

  it('keeps a tone above the noise at full reduction', () => {
    const frames = RATE * 2;
    const hiss = noise(frames, 0.02, 9);
    const tone = sine(frames, 1000, RATE, 0.3);
    const mixed = hiss.map((v, i) => v + tone[i]!);
    const [out] = runProcessor(new SpectralGateProcessor(), [mixed], { params: { reduction: 1, declick: 0 } });
    const from = RATE; // after the noise estimate has settled
    expect(toneLevel(out!, 1000, RATE, from)).toBeGreaterThan(0.27);
  });

  it('learns a steady noise floor and lowers it', () => {
    // The estimate rises slowly (0.05 % per frame), so it needs a few thousand frames to settle.
    const hiss = noise(4096 * 256, 0.02, 9);
    const [out] = runProcessor(new SpectralGateProcessor(), [hiss], { params: { reduction: 1, declick: 0 } });
    const lastSecond = hiss.length - RATE;
    const early = [2048, 2048 + RATE] as const;
    expect(rms(out!, ...early)).toBeGreaterThan(rms(hiss, ...early) * 0.98);
    expect(rms(out!, lastSecond)).toBeLessThan(rms(hiss, lastSecond) * 0.9);
  });

  it('repairs a single click without touching the caller’s buffer', () => {
    const signal = sine(2048, 100, RATE, 0.2);
    signal[700] = 0.95;
    const copy = signal.slice();
    const processor = new SpectralGateProcessor();
    const outputs = [[new Float32Array(2048)]];
    processor.process([[signal]], outputs, { reduction: Float32Array.of(0), declick: Float32Array.of(1) });
    expect(signal).toEqual(copy);
    expect(Math.abs(outputs[0]![0]![700]! - copy[700 - 1]!)).toBeLessThan(0.01);
  });
});
