/**
 * The offline phase vocoder that shifts pitch when Signalsmith Stretch cannot run: frames of 2048
 * with hop 512 under a periodic Hann window, each bin moved to ratio × its place with its true
 * frequency's phase advance, overlap-added and normalised by the summed squared window.
 */
import { clamp } from '../../math';
import { fft, mirrorSpectrum } from '../../worklets/stft';

const FRAME = 2048;
const HOP = 512;
const BINS = FRAME / 2;
const TWO_PI = 2 * Math.PI;

const wrap = (phase: number) => phase - TWO_PI * Math.round(phase / TWO_PI);

const WINDOW = Float64Array.from({ length: FRAME }, (_, i) => 0.5 - 0.5 * Math.cos((TWO_PI * i) / FRAME));

export function phaseVocoderShift(input: Float32Array, semitones: number): Float32Array {
  const ratio = 2 ** (semitones / 12);
  const length = input.length;
  const accumulator = new Float64Array(length);
  const normaliser = new Float64Array(length);
  const re = new Float64Array(FRAME);
  const im = new Float64Array(FRAME);
  const magnitude = new Float64Array(BINS + 1);
  const phase = new Float64Array(BINS + 1);
  const previousPhase = new Float64Array(BINS + 1);
  const outputPhase = new Float64Array(BINS + 1);
  const frames = Math.ceil(length / HOP) + 1;
  for (let b = 0; b <= frames; b++) {
    const origin = HOP * b - BINS;
    for (let i = 0; i < FRAME; i++) {
      re[i] = (input[origin + i] ?? 0) * (WINDOW[i] as number);
      im[i] = 0;
    }
    fft(re, im, false);
    for (let k = 0; k <= BINS; k++) {
      magnitude[k] = Math.hypot(re[k] as number, im[k] as number);
      phase[k] = Math.atan2(im[k] as number, re[k] as number);
    }
    re.fill(0);
    im.fill(0);
    for (let m = 0; m <= BINS; m++) {
      const c = Math.round(m / ratio);
      if (c > BINS) continue;
      const deviation = wrap((phase[c] as number) - (previousPhase[c] as number) - (TWO_PI * c * HOP) / FRAME);
      const trueFrequency = (TWO_PI * c) / FRAME + deviation / HOP;
      outputPhase[m] = wrap((outputPhase[m] as number) + trueFrequency * ratio * HOP);
      re[m] = (magnitude[c] as number) * Math.cos(outputPhase[m] as number);
      im[m] = (magnitude[c] as number) * Math.sin(outputPhase[m] as number);
    }
    mirrorSpectrum(re, im);
    fft(re, im, true);
    for (let i = 0; i < FRAME; i++) {
      const at = origin + i;
      if (at < 0 || at >= length) continue;
      const w = WINDOW[i] as number;
      accumulator[at] = (accumulator[at] as number) + (re[i] as number) * w;
      normaliser[at] = (normaliser[at] as number) + w * w;
    }
    previousPhase.set(phase);
  }
  const out = new Float32Array(length);
  for (let i = 0; i < length; i++) {
    const n = normaliser[i] as number;
    out[i] = n > 1e-10 ? clamp((accumulator[i] as number) / n, -1, 1) : 0;
  }
  return out;
}
