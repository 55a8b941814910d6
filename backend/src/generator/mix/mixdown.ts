import type { PartName } from '../synth/instruments.js';
import { addReverb } from '../synth/reverb.js';

/** Level, position (−1 left … 1 right) and reverb send of each part. */
const CHANNELS: Record<PartName, { gain: number; pan: number; send: number }> = {
  drums: { gain: 0.9, pan: 0, send: 0.08 },
  bass: { gain: 0.75, pan: 0, send: 0 },
  chords: { gain: 0.8, pan: -0.25, send: 0.25 },
  pad: { gain: 0.6, pan: 0.25, send: 0.45 },
  arpeggio: { gain: 0.7, pan: 0.3, send: 0.3 },
  lead: { gain: 1.2, pan: 0.1, send: 0.3 },
  vocal: { gain: 1, pan: 0, send: 0.3 },
};

/**
 * Sums mono parts into stereo: each part at its level and position (constant-power pan) and
 * into one reverb whose amount (`space`, 0–1) comes from the style. A high-pass at about 25 Hz
 * takes away sub-sonic rumble the ear cannot hear but a loudness target would pay for.
 */
export function mixdown(parts: Partial<Record<PartName, Float32Array>>, frames: number, space: number): Float32Array[] {
  const left = new Float32Array(frames);
  const right = new Float32Array(frames);
  const send = new Float32Array(frames);
  for (const [name, buffer] of Object.entries(parts) as [PartName, Float32Array][]) {
    const { gain, pan, send: sendLevel } = CHANNELS[name];
    const angle = ((pan + 1) * Math.PI) / 4;
    const l = Math.cos(angle) * gain * Math.SQRT2;
    const r = Math.sin(angle) * gain * Math.SQRT2;
    const s = sendLevel * gain * (0.4 + space);
    for (let i = 0; i < frames; i++) {
      const x = buffer[i] as number;
      left[i] = (left[i] as number) + x * l;
      right[i] = (right[i] as number) + x * r;
      send[i] = (send[i] as number) + x * s;
    }
  }
  addReverb(send, left, right, space, 0.6);
  const coefficient = Math.exp((-2 * Math.PI * 25) / 44100);
  for (const channel of [left, right]) {
    let previousIn = 0;
    let previousOut = 0;
    for (let i = 0; i < frames; i++) {
      const x = channel[i] as number;
      previousOut = coefficient * (previousOut + x - previousIn);
      previousIn = x;
      channel[i] = previousOut;
    }
  }
  return [left, right];
}
