import { describe, expect, it } from 'vitest';
import { prepareReverse } from './reverse';
import type { PcmBuffer } from './pcm';

const SAMPLE_RATE = 10;
/** Every sample holds its own source time in seconds, so the output tells which source second plays. */
const ramp = (seconds: number): PcmBuffer => ({
  sampleRate: SAMPLE_RATE,
  channels: [Float32Array.from({ length: seconds * SAMPLE_RATE }, (_, i) => i / SAMPLE_RATE)],
});

describe('prepareReverse', () => {
  it('a reversed clip with offset 1 s and duration 2 s plays source seconds 3 down to 1', () => {
    const { buffer, offsetApplied } = prepareReverse(ramp(6), { reversed: true, offset: 1, duration: 2 }, 1);
    expect(offsetApplied).toBe(true);
    const played = buffer.channels[0]!;
    expect(played).toHaveLength(20);
    expect(played[0]).toBeCloseTo(2.9, 6);
    expect(played[19]).toBeCloseTo(1, 6);
  });

  it('fault: a stretched clip reverses the source it plays, duration ÷ stretch', () => {
    // timeStretch 2 plays at half rate: 2 timeline seconds cover 1 source second.
    const { buffer } = prepareReverse(ramp(6), { reversed: true, offset: 1, duration: 2 }, 0.5);
    expect(buffer.channels[0]).toHaveLength(10);
    expect(buffer.channels[0]![0]).toBeCloseTo(1.9, 6);
  });

  it('leaves the buffer alone when not reversed or when the offset is past the source', () => {
    const source = ramp(2);
    expect(prepareReverse(source, { reversed: false, offset: 1, duration: 1 }, 1)).toEqual({
      buffer: source,
      offsetApplied: false,
    });
    expect(prepareReverse(source, { reversed: true, offset: 5, duration: 1 }, 1).offsetApplied).toBe(false);
  });

  it('takes the rest of the source when the duration is unknown, and stops at the source end', () => {
    expect(prepareReverse(ramp(4), { reversed: true, offset: 3, duration: 0 }, 1).buffer.channels[0]).toHaveLength(10);
    expect(prepareReverse(ramp(4), { reversed: true, offset: 3, duration: 5 }, 1).buffer.channels[0]).toHaveLength(10);
  });
});
