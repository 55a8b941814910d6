import { planKeyName, planSong } from './plan.js';
import { Random } from './random.js';
import type { GenerationRequest } from './request.js';
import { renderParts } from './song.js';
import { SAMPLE_RATE } from './synth/voices.js';
import { encodeWav } from './wav.js';

/** How generations made by this backend name their maker (`provider` in rows and replies). */
export const LOCAL_PROVIDER = 'quorvale-local-generator';

/** A finished generation: the file and what it holds. */
export interface GeneratedAudio {
  wav: Uint8Array;
  /** Seconds. */
  duration: number;
  bpm?: number;
  key?: string;
  genre?: string;
  mood?: string;
}

/** Composes and renders the request's audio, offline. The same request and seed give the same bytes. */
export async function generateAudio(request: GenerationRequest): Promise<GeneratedAudio> {
  const random = new Random(request.seed);
  const plan = planSong(request, random);
  const parts = renderParts(plan, random);
  const frames = parts.drums.length;
  const left = new Float32Array(frames);
  const right = new Float32Array(frames);
  const pans = { drums: 0, bass: 0, chords: 0.15 };
  for (const [name, buffer] of Object.entries(parts) as [keyof typeof pans, Float32Array][]) {
    const pan = pans[name];
    for (let i = 0; i < frames; i++) {
      left[i] = (left[i] as number) + (buffer[i] as number) * (1 - pan);
      right[i] = (right[i] as number) + (buffer[i] as number) * (1 + pan);
    }
  }
  let peak = 0;
  for (let i = 0; i < frames; i++) peak = Math.max(peak, Math.abs(left[i] as number), Math.abs(right[i] as number));
  const gain = peak > 0 ? 0.8 / peak : 1;
  for (let i = 0; i < frames; i++) {
    left[i] = (left[i] as number) * gain;
    right[i] = (right[i] as number) * gain;
  }
  return {
    wav: encodeWav([left, right], SAMPLE_RATE),
    duration: plan.seconds,
    bpm: Math.round(plan.bpm * 100) / 100,
    key: planKeyName(plan),
    genre: request.genre ?? plan.style.genre,
    ...(request.mood || plan.mood ? { mood: request.mood ?? plan.mood } : {}),
  };
}
