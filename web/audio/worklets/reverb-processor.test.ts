import { describe, expect, it } from 'vitest';
import { noise, rms, runProcessor, setSampleRate } from './workletTestKit.ts';
import { ReverbProcessor } from './reverb-processor.ts';

const RATE = 8_000;
setSampleRate(RATE);

function db(ratio: number): number {
  return 20 * Math.log10(ratio);
}

function impulseAt(frame: number, frames: number): Float32Array {
  const signal = new Float32Array(frames);
  signal[frame] = 1;
  return signal;
}

describe('reverb-processor', () => {
  it.each([0, 1, 2, 3])('character %d rings out a whole tail from an impulse at the end of a block', (type) => {
    const frames = RATE * 3;
    const input = impulseAt(127, frames);
    const [left, right] = runProcessor(new ReverbProcessor({ processorOptions: { type } }), [input, input], {
      // The longest predelay with no early reflections: output stays silent for half a second.
      params: { predelay: 0.5, early: 0, decay: 1.5 },
    });
    expect(rms(left!, 0, RATE * 0.45)).toBe(0);
    const first = rms(left!, RATE * 0.6, RATE * 0.9);
    const later = rms(left!, RATE * 1.4, RATE * 1.7);
    expect(first).toBeGreaterThan(1e-4);
    expect(later).toBeGreaterThan(1e-7);
    // Decays: 0.8 s later the tail is well down (the damping shortens it below the 40 dB of RT60).
    expect(db(later / first)).toBeLessThan(-20);
    expect(rms(right!, RATE * 0.6, RATE * 0.9)).toBeGreaterThan(1e-4);
  });

  it('holds a frozen tail steady (the in-loop low cut does not drain it), then decays when unfrozen', () => {
    const seconds = 24;
    const burst = noise(RATE / 2, 0.5, 7);
    const input = new Float32Array(RATE * seconds);
    input.set(burst);
    const freezeFrom = RATE * 0.4;
    const thawAt = RATE * 20;
    const [left] = runProcessor(new ReverbProcessor({ processorOptions: { type: 1 } }), [input, input], {
      params: { decay: 3, freeze: (frame) => (frame >= freezeFrom && frame < thawAt ? 1 : 0) },
    });
    const window = (at: number) => rms(left!, RATE * at, RATE * (at + 1));
    const settled = window(2);
    expect(settled).toBeGreaterThan(1e-3);
    for (const at of [6, 12, 18]) expect(Math.abs(db(window(at) / settled))).toBeLessThan(0.5);
    let sum = 0;
    for (let i = RATE * 18; i < RATE * 19; i++) sum += left![i]!;
    expect(Math.abs(sum / RATE)).toBeLessThan(settled * 0.05);
    // Unfrozen with a 3 s decay: three seconds later the tail is tens of decibels down.
    expect(db(window(23) / window(19))).toBeLessThan(-25);
  });

  it('skips all work once input and output have been silent for a while', () => {
    const processor = new ReverbProcessor();
    const frames = RATE * 2;
    const [quiet] = runProcessor(processor, [new Float32Array(frames)], { outputChannels: 1 });
    expect(quiet!.every((v) => v === 0)).toBe(true);
    // Still alive afterwards: new input produces a tail.
    const [tail] = runProcessor(processor, [impulseAt(0, RATE)], { outputChannels: 1, params: { predelay: 0 } });
    expect(rms(tail!)).toBeGreaterThan(1e-4);
  });

  it('sends the mid signal to a mono output and treats unknown characters as room', () => {
    const input = impulseAt(0, RATE);
    const [room] = runProcessor(new ReverbProcessor({ processorOptions: { type: 0 } }), [input], { outputChannels: 1 });
    const [odd] = runProcessor(new ReverbProcessor({ processorOptions: { type: 7 } }), [input], { outputChannels: 1 });
    expect(rms(room!)).toBeGreaterThan(1e-3);
    expect(odd).toEqual(room);
  });
});
