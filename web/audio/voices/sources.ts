/**
 * What voices play from, made once per audio context: the white-noise buffer of bursts and drums,
 * each additive voice's waveform, and the rendered tones of plucked strings.
 */
import type { Burst, VoicePreset } from './presets.ts';
import { FLOOR } from './envelope.ts';

const NOISE_SECONDS = 2;
const noiseBuffers = new WeakMap<BaseAudioContext, AudioBuffer>();

function noiseBuffer(audio: BaseAudioContext): AudioBuffer {
  let buffer = noiseBuffers.get(audio);
  if (!buffer) {
    buffer = new AudioBuffer({ length: NOISE_SECONDS * audio.sampleRate, sampleRate: audio.sampleRate });
    const data = buffer.getChannelData(0);
    for (let i = 0; i < data.length; i++) data[i] = Math.random() * 2 - 1;
    noiseBuffers.set(audio, buffer);
  }
  return buffer;
}

/**
 * A burst of filtered noise from a random point of the noise buffer, its gain falling from `level`
 * to silence over `seconds`. Returns the source and the time it stops.
 */
export function noiseBurst(
  audio: BaseAudioContext,
  destination: AudioNode,
  burst: Burst,
  level: number,
  start: number,
  stopAfter = 0.02,
): { nodes: AudioNode[]; stopsAt: number } {
  const source = new AudioBufferSourceNode(audio, { buffer: noiseBuffer(audio) });
  const filter = new BiquadFilterNode(audio, {
    type: burst.type,
    frequency: Math.min(burst.frequency, audio.sampleRate / 2 - 1000),
    Q: burst.q ?? 1,
  });
  const amp = new GainNode(audio, { gain: 0 });
  amp.gain.setValueAtTime(Math.max(FLOOR, level), start);
  amp.gain.exponentialRampToValueAtTime(FLOOR, start + burst.decay);
  source.connect(filter).connect(amp).connect(destination);
  const stopsAt = start + burst.decay + stopAfter;
  source.start(start, Math.random() * (NOISE_SECONDS - 0.5));
  source.stop(stopsAt);
  return { nodes: [source, filter, amp], stopsAt };
}

const waves = new WeakMap<BaseAudioContext, Map<VoicePreset, PeriodicWave>>();

/** An additive voice's waveform: harmonic n with its amplitude as a sine coefficient. */
export function partialsWave(audio: BaseAudioContext, preset: VoicePreset & { engine: 'additive' }): PeriodicWave {
  let perContext = waves.get(audio);
  if (!perContext) waves.set(audio, (perContext = new Map()));
  let wave = perContext.get(preset);
  if (!wave) {
    const size = Math.max(...preset.partials.map(([harmonic]) => harmonic)) + 1;
    const real = new Float32Array(size);
    const imag = new Float32Array(size);
    for (const [harmonic, amplitude] of preset.partials) imag[harmonic] = amplitude;
    wave = new PeriodicWave(audio, { real, imag });
    perContext.set(preset, wave);
  }
  return wave;
}

/** A string's period in whole samples. */
export function pluckPeriod(sampleRate: number, frequency: number): number {
  return Math.max(2, Math.round(sampleRate / Math.max(20, frequency)));
}

/** Rendered string tones kept per context; the cache is emptied when it reaches this size. */
const PLUCK_CACHE_SIZE = 96;
const plucks = new WeakMap<BaseAudioContext, Map<string, AudioBuffer>>();

/**
 * A plucked string (Karplus–Strong): one period of low-passed noise, mean removed, circulating
 * through an averaging filter with loss `feedback`, for `ring` seconds. Cached per voice, context
 * and quarter-hertz of frequency.
 */
export function pluckTone(
  audio: BaseAudioContext,
  preset: VoicePreset & { engine: 'pluck' },
  name: string,
  frequency: number,
): AudioBuffer {
  let cache = plucks.get(audio);
  if (!cache) plucks.set(audio, (cache = new Map()));
  const key = `${name}:${Math.round(frequency * 4)}`;
  const known = cache.get(key);
  if (known) return known;
  if (cache.size >= PLUCK_CACHE_SIZE) cache.clear();
  const rate = audio.sampleRate;
  const period = pluckPeriod(rate, frequency);
  const ring = new Float32Array(period);
  let x = 0;
  for (let i = 0; i < period; i++) {
    x += (Math.random() * 2 - 1 - x) * preset.pick;
    ring[i] = x;
  }
  const mean = ring.reduce((sum, v) => sum + v, 0) / period;
  for (let i = 0; i < period; i++) ring[i]! -= mean;
  const buffer = new AudioBuffer({ length: Math.max(1, Math.floor(rate * preset.ring)), sampleRate: rate });
  const out = buffer.getChannelData(0);
  let previous = 0;
  for (let i = 0; i < out.length; i++) {
    const at = i % period;
    const y = ring[at]!;
    out[i] = y;
    ring[at] = (y * (1 - preset.damping) + previous * preset.damping) * preset.feedback;
    previous = y;
  }
  cache.set(key, buffer);
  return buffer;
}
