import { composeScore } from './compose/song.js';
import { asksForEffects, renderSoundEffect } from './effects/soundEffects.js';
import { master, type MasterReadout } from './mix/master.js';
import { mixdown } from './mix/mixdown.js';
import { planKeyName, planSong } from './plan.js';
import { Random } from './random.js';
import type { GenerationRequest } from './request.js';
import { playScore } from './synth/instruments.js';
import { SAMPLE_RATE } from './synth/voices.js';
import { encodeWav } from './wav.js';

/** A finished generation: the file and what it holds. */
export interface GeneratedAudio {
  wav: Uint8Array;
  /** Seconds. */
  duration: number;
  bpm?: number;
  key?: string;
  genre?: string;
  mood?: string;
  /** Section names in order (songs), or the kinds of effect layered (sound effects). */
  structure: string[];
  master: MasterReadout;
}

/** Whether the request is for a sound effect: the kind says so, or "stable-audio" is asked for sound design. */
export function makesSoundEffect(request: GenerationRequest): boolean {
  return request.kind === 'sound-effects' || (request.provider === 'stable-audio' && asksForEffects(request.prompt));
}

/**
 * Composes, plays, mixes and masters the request's audio, offline and synchronously (run it on a
 * worker thread: a long song takes seconds). The same request and seed give the same bytes.
 */
export function renderAudio(request: GenerationRequest): GeneratedAudio {
  const random = new Random(request.seed);
  if (makesSoundEffect(request)) {
    const { sound, kinds } = renderSoundEffect(request.prompt, request.duration, random);
    const channels = [sound, sound.slice()];
    const readout = master(channels, SAMPLE_RATE);
    return { wav: encodeWav(channels, SAMPLE_RATE), duration: request.duration, structure: kinds, master: readout };
  }
  const plan = planSong(request, random.fork('plan'));
  const score = composeScore(plan, request.instrumental ? undefined : request.lyrics, random.fork('score'));
  const frames = Math.round(plan.seconds * SAMPLE_RATE);
  const parts = playScore(score, plan.style, plan.brightness, frames, random.fork('sound'));
  const channels = mixdown(parts, frames, plan.style.space);
  const readout = master(channels, SAMPLE_RATE);
  return {
    wav: encodeWav(channels, SAMPLE_RATE),
    duration: plan.seconds,
    bpm: Math.round(plan.bpm * 100) / 100,
    key: planKeyName(plan),
    genre: request.genre ?? plan.style.genre,
    ...(request.mood || plan.mood ? { mood: request.mood ?? plan.mood } : {}),
    structure: plan.sections.map((s) => s.name),
    master: readout,
  };
}
