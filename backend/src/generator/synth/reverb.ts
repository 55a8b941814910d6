import { SAMPLE_RATE } from './voices.js';

// Comb and all-pass lengths (samples at 44.1 kHz) of a Schroeder–Moorer reverb; the right
// channel's are a little longer so the two sides decorrelate into width.
const COMBS = [1116, 1188, 1277, 1356, 1422, 1491];
const ALLPASSES = [556, 441, 341];
const STEREO_SPREAD = 23;

/**
 * A room for the mix's send: parallel damped feedback combs into series all-passes, one set per
 * side. `size` 0–1 sets the decay; the result is added to `left` and `right` at `level`.
 */
export function addReverb(
  send: Float32Array,
  left: Float32Array,
  right: Float32Array,
  size: number,
  level: number,
): void {
  const feedback = 0.7 + 0.26 * size;
  const damping = 0.3;
  const wet = new Float32Array(send.length);
  for (const [out, spread] of [
    [left, 0],
    [right, STEREO_SPREAD],
  ] as const) {
    wet.fill(0);
    // One comb at a time over the whole signal: each loop keeps its state in locals.
    for (const length of COMBS) {
      const line = new Float32Array(Math.round(((length + spread) * SAMPLE_RATE) / 44100));
      let at = 0;
      let low = 0;
      for (let i = 0; i < send.length; i++) {
        const delayed = line[at] as number;
        low = delayed * (1 - damping) + low * damping;
        line[at] = (send[i] as number) + low * feedback;
        if (++at === line.length) at = 0;
        wet[i] = (wet[i] as number) + delayed;
      }
    }
    for (const length of ALLPASSES) {
      const line = new Float32Array(Math.round(((length + spread) * SAMPLE_RATE) / 44100));
      let at = 0;
      for (let i = 0; i < wet.length; i++) {
        const input = wet[i] as number;
        const delayed = line[at] as number;
        line[at] = input + delayed * 0.5;
        if (++at === line.length) at = 0;
        wet[i] = delayed - input * 0.5;
      }
    }
    const gain = level / COMBS.length;
    for (let i = 0; i < out.length; i++) out[i] = (out[i] as number) + (wet[i] as number) * gain;
  }
}
