import { describe, expect, it } from 'vitest';
import { correlation, detectPitch, smoothCorrelation, spectrumBin, tunerReading } from './meterReadings.ts';

const sine = (hz: number, sampleRate: number, n = 2048, phase = 0) =>
  Float32Array.from({ length: n }, (_, i) => 0.5 * Math.sin((2 * Math.PI * hz * i) / sampleRate + phase));

describe('spectrum axis', () => {
  it('spans 20 Hz to Nyquist logarithmically', () => {
    // 20 Hz is nearest to bin 1 (23.4 Hz) of 1024 bins over 24 kHz.
    expect(spectrumBin(0, 400, 48000, 1024)).toBe(1);
    expect(spectrumBin(400, 400, 48000, 1024)).toBe(1023);
    // Half way across is the geometric mean of 20 Hz and 24 kHz: about 693 Hz, bin 30 of 1024.
    expect(spectrumBin(200, 400, 48000, 1024)).toBe(Math.round((Math.sqrt(20 * 24000) / 24000) * 1024));
  });
});

describe('phase correlation', () => {
  const a = sine(440, 48000);
  it.each([
    ['identical channels', a, a, 1],
    ['inverted channels', a, a.map((s) => -s), -1],
    ['silence', new Float32Array(64), new Float32Array(64), 0],
  ])('%s read %d', (_name, left, right, r) => {
    expect(correlation(left, right)).toBeCloseTo(r, 6);
  });

  it('reads quadrature as about 0, and smooths by the ballistics', () => {
    expect(Math.abs(correlation(sine(480, 48000, 4800), sine(480, 48000, 4800, Math.PI / 2)))).toBeLessThan(0.01);
    expect(smoothCorrelation(0, 1, 0.2)).toBeCloseTo(0.8, 12);
    expect(smoothCorrelation(0, 1, 5)).toBeCloseTo(0.05, 12);
    expect(smoothCorrelation(0, 1, -1)).toBe(1);
  });
});

describe('pitch detection', () => {
  it.each([55, 110, 220, 440, 1000, 2500])('finds %d Hz within 0.5 %%', (hz) => {
    const found = detectPitch(sine(hz, 48000), 48000);
    expect(found).not.toBeNull();
    expect(Math.abs((found ?? 0) / hz - 1)).toBeLessThan(0.005);
  });

  it('finds nothing in quiet signals or noise-free silence', () => {
    expect(
      detectPitch(
        sine(440, 48000).map((s) => s * 0.01),
        48000,
      ),
    ).toBeNull();
    expect(detectPitch(new Float32Array(2048), 48000)).toBeNull();
  });

  it('names notes with cents against the reference', () => {
    expect(tunerReading(440, 440)).toEqual({ name: 'A', octave: 4, cents: 0 });
    expect(tunerReading(261.63, 440)).toEqual({ name: 'C', octave: 4, cents: 0 });
    expect(tunerReading(440 * 2 ** (30 / 1200), 440)).toEqual({ name: 'A', octave: 4, cents: 30 });
    expect(tunerReading(440, 432)).toEqual({ name: 'A', octave: 4, cents: 32 });
    expect(tunerReading(27.5 * 2 ** (-40 / 1200), 440)).toEqual({ name: 'A', octave: 0, cents: -40 });
  });
});
