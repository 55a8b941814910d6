import { describe, expect, it } from 'vitest';
import { noise, rms, runProcessor, setSampleRate, sine, toneLevel } from './workletTestKit.ts';
import { BeatRepeatProcessor } from './beat-repeat-processor.ts';
import { BitcrushProcessor } from './bitcrush-processor.ts';
import { FreqShiftProcessor } from './freq-shift-processor.ts';

const RATE = 8_000;
setSampleRate(RATE);

describe('beat-repeat-processor', () => {
  it('passes the input until a slice has been recorded, then loops that slice', () => {
    const left = noise(4000, 0.5, 3);
    const right = noise(4000, 0.5, 4);
    const sliceFrames = 800; // 100 ms at 8 kHz
    const [outL, outR] = runProcessor(new BeatRepeatProcessor(), [left, right], {
      params: { active: 1, sliceMs: 100, mix: 1 },
    });
    for (const [out, input] of [
      [outL!, left],
      [outR!, right],
    ] as const) {
      expect(out.subarray(0, sliceFrames - 1)).toEqual(input.subarray(0, sliceFrames - 1));
      for (let i = sliceFrames - 1; i < out.length; i++) {
        expect(out[i]).toBe(input[(i - (sliceFrames - 1)) % sliceFrames]);
      }
    }
  });

  it('is a pass-through while inactive', () => {
    const signal = noise(1000);
    const [out] = runProcessor(new BeatRepeatProcessor(), [signal], { params: { active: 0 } });
    expect(out).toEqual(signal);
  });
});

describe('bitcrush-processor', () => {
  it('captures the first sample, then one sample every 1/normFreq', () => {
    const ramp = Float32Array.from({ length: 256 }, (_, i) => i);
    const [out] = runProcessor(new BitcrushProcessor(), [ramp], { params: { normFreq: 0.25 } });
    expect(Array.from(out!.subarray(0, 9))).toEqual([0, 0, 0, 3, 3, 3, 3, 7, 7]);
  });
});

describe('freq-shift-processor', () => {
  it('shifts a tone up for a positive shift (taps in convolution order) and leaves no image', () => {
    const tone = sine(RATE, 1000, RATE, 0.5);
    const [left, right] = runProcessor(new FreqShiftProcessor(), [tone, tone], { params: { shift: 150, mix: 1 } });
    const from = 200;
    expect(toneLevel(left!, 1150, RATE, from)).toBeGreaterThan(0.45);
    expect(toneLevel(left!, 850, RATE, from)).toBeLessThan(0.01);
    expect(toneLevel(left!, 1000, RATE, from)).toBeLessThan(0.01);
    // Both channels shift from the same phase.
    expect(right).toEqual(left);
  });

  it('at mix 0 outputs the input delayed by the 32-sample filter centre', () => {
    const signal = noise(512);
    const [out] = runProcessor(new FreqShiftProcessor(), [signal], { params: { mix: 0, shift: 300 } });
    expect(out!.subarray(32)).toEqual(signal.subarray(0, 512 - 32));
    expect(rms(out!, 0, 32)).toBe(0);
  });
});
