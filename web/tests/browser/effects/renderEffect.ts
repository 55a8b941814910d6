import {
  buildEffectNode,
  createEffectBuildContext,
  type BuildableInsert,
  type EffectBuildContext,
} from '../../../audio/effects/buildEffectNode';
import { registerWorklets } from '../../../audio/worklets/registerWorklets';

export interface RenderOptions {
  sampleRate?: number;
  /** Register the worklet processors first (default true). */
  worklets?: boolean;
  /** Frames to render; defaults to the input's length. */
  frames?: number;
  context?: EffectBuildContext;
}

export function insertOf(
  type: string,
  parameters: Record<string, unknown> = {},
  extra: Partial<BuildableInsert> = {},
): BuildableInsert {
  return { id: `fx-${type}`, type, parameters, ...extra };
}

/** Renders input channels through one effect in an OfflineAudioContext; returns the output channels. */
export async function renderEffect(
  insert: BuildableInsert,
  input: readonly Float32Array[],
  options: RenderOptions = {},
): Promise<[Float32Array, Float32Array]> {
  const sampleRate = options.sampleRate ?? 8000;
  const inputFrames = input[0]?.length ?? 1;
  const length = options.frames ?? inputFrames;
  const audio = new OfflineAudioContext({ numberOfChannels: 2, length, sampleRate });
  if (options.worklets ?? true) await registerWorklets(audio);
  const buffer = audio.createBuffer(input.length, inputFrames, sampleRate);
  input.forEach((channel, c) => buffer.copyToChannel(channel as Float32Array<ArrayBuffer>, c));
  const source = new AudioBufferSourceNode(audio, { buffer });
  const effect = buildEffectNode(insert, audio, options.context ?? createEffectBuildContext());
  source.connect(effect);
  effect.connect(audio.destination);
  source.start();
  const rendered = await audio.startRendering();
  return [rendered.getChannelData(0), rendered.getChannelData(1)];
}

/** Deterministic white noise in −amplitude..amplitude. */
export function noise(frames: number, amplitude = 0.5, seed = 1): Float32Array<ArrayBuffer> {
  let state = seed >>> 0 || 1;
  return Float32Array.from({ length: frames }, () => {
    state ^= state << 13;
    state ^= state >>> 17;
    state ^= state << 5;
    return ((state >>> 0) / 0xffffffff) * 2 * amplitude - amplitude;
  });
}

/** A sine at `db` dBFS. */
export function sine(
  frequency: number,
  db: number,
  sampleRate: number,
  frames = sampleRate,
): Float32Array<ArrayBuffer> {
  const amplitude = 10 ** (db / 20);
  return Float32Array.from(
    { length: frames },
    (_, i) => amplitude * Math.sin((2 * Math.PI * frequency * i) / sampleRate),
  );
}

/** Output level against input level in dB, over the second half (after detectors have settled). */
export function levelChangeDb(output: Float32Array, input: Float32Array): number {
  const half = Math.floor(input.length / 2);
  return 20 * Math.log10(rms(output, half, input.length) / rms(input, half));
}

export function impulse(frames: number, at = 0): Float32Array<ArrayBuffer> {
  const signal = new Float32Array(frames);
  signal[at] = 1;
  return signal;
}

export function rms(signal: Float32Array, from = 0, to = signal.length): number {
  let sum = 0;
  for (let i = from; i < to; i++) sum += (signal[i] ?? 0) ** 2;
  return Math.sqrt(sum / Math.max(1, to - from));
}

export function peak(signal: Float32Array): number {
  let max = 0;
  for (const v of signal) max = Math.max(max, Math.abs(v));
  return max;
}

/** Largest sample difference between two signals (NaN counts as infinitely different). */
export function maxDifference(a: Float32Array, b: Float32Array): number {
  let max = 0;
  for (let i = 0; i < a.length; i++) {
    const d = Math.abs((a[i] ?? 0) - (b[i] ?? 0));
    max = Number.isNaN(d) ? Infinity : Math.max(max, d);
  }
  return max;
}

/** Magnitude response in dB of an impulse response at the given frequencies (direct DFT). */
export function magnitudeDb(response: Float32Array, frequencies: number[], sampleRate: number): number[] {
  return frequencies.map((frequency) => {
    const w = (2 * Math.PI * frequency) / sampleRate;
    let re = 0;
    let im = 0;
    for (let n = 0; n < response.length; n++) {
      const v = response[n] ?? 0;
      if (v === 0) continue;
      re += v * Math.cos(w * n);
      im -= v * Math.sin(w * n);
    }
    return 20 * Math.log10(Math.hypot(re, im));
  });
}

/** Log-spaced frequencies from 20 Hz to 20 kHz. */
export const AUDIBLE_BAND = Array.from({ length: 61 }, (_, i) => 20 * 1000 ** (i / 60));
