import type { DrumHit, Score } from '../compose/score.js';
import type { Random } from '../random.js';
import type { ChordSound, LeadSound, Style } from '../style.js';
import { sing } from './singer.js';
import {
  playHat,
  playKick,
  playPartials,
  playSnare,
  playSubtractive,
  type Note,
  type SubtractiveVoice,
} from './voices.js';

/** A part of the song as sound: one mono buffer. */
export type PartName = keyof Score;

const BASS: SubtractiveVoice = {
  wave: 'saw',
  unison: 1,
  detuneCents: 0,
  attack: 0.005,
  decay: 0.2,
  sustain: 0.7,
  release: 0.06,
  cutoff: 160,
  cutoffEnvelope: 700,
  resonance: 0.3,
  gain: 0.6,
};
const SUB_BASS: SubtractiveVoice = { ...BASS, wave: 'sine', cutoff: 500, cutoffEnvelope: 0, gain: 0.9 };
const PAD: SubtractiveVoice = {
  wave: 'saw',
  unison: 2,
  detuneCents: 16,
  attack: 0.6,
  decay: 0.8,
  sustain: 0.85,
  release: 0.8,
  cutoff: 500,
  cutoffEnvelope: 700,
  resonance: 0.1,
  gain: 0.1,
};
const STRINGS: SubtractiveVoice = {
  ...PAD,
  unison: 3,
  detuneCents: 10,
  attack: 0.25,
  cutoff: 900,
  vibrato: 12,
  gain: 0.12,
};
const SYNTH_CHORDS: SubtractiveVoice = {
  ...PAD,
  attack: 0.02,
  decay: 0.4,
  sustain: 0.6,
  release: 0.3,
  cutoff: 900,
  gain: 0.12,
};

/** Partials and ring time of the struck and plucked instruments. */
const STRUCK: Record<
  'piano' | 'electric-piano' | 'guitar' | 'organ' | 'harp' | 'pluck',
  { partials: number[]; decay: number; gain: number }
> = {
  piano: { partials: [1, 0.5, 0.3, 0.2, 0.12, 0.08, 0.05], decay: 1.2, gain: 0.14 },
  'electric-piano': { partials: [1, 0.3, 0.06, 0.12, 0.03], decay: 1.6, gain: 0.16 },
  guitar: { partials: [1, 0.7, 0.5, 0.35, 0.25, 0.15, 0.1, 0.06], decay: 0.6, gain: 0.1 },
  organ: { partials: [1, 0.6, 0.3, 0.25, 0, 0.12], decay: 30, gain: 0.08 },
  harp: { partials: [1, 0.35, 0.15, 0.06], decay: 0.9, gain: 0.15 },
  pluck: { partials: [1, 0.6, 0.4, 0.25, 0.15, 0.08], decay: 0.4, gain: 0.2 },
};

const LEADS: Record<Exclude<LeadSound, 'pluck'>, SubtractiveVoice> = {
  saw: {
    ...BASS,
    unison: 2,
    detuneCents: 8,
    attack: 0.01,
    sustain: 0.8,
    release: 0.12,
    cutoff: 1200,
    cutoffEnvelope: 2500,
    vibrato: 15,
    gain: 0.22,
  },
  square: {
    ...BASS,
    wave: 'square',
    attack: 0.01,
    sustain: 0.8,
    release: 0.1,
    cutoff: 1400,
    cutoffEnvelope: 2000,
    vibrato: 12,
    gain: 0.2,
  },
  sine: {
    ...BASS,
    wave: 'sine',
    attack: 0.02,
    sustain: 0.9,
    release: 0.15,
    cutoff: 5000,
    cutoffEnvelope: 0,
    vibrato: 10,
    gain: 0.35,
  },
  flute: {
    ...BASS,
    wave: 'triangle',
    attack: 0.06,
    sustain: 0.9,
    release: 0.12,
    cutoff: 3000,
    cutoffEnvelope: 0,
    vibrato: 18,
    gain: 0.35,
  },
};

function playDrum(buffer: Float32Array, hit: DrumHit, random: Random): void {
  switch (hit.sound) {
    case 'kick':
      return playKick(buffer, hit.at, hit.velocity);
    case 'snare':
    case 'brush':
      return playSnare(buffer, hit.at, hit.velocity, random, hit.sound === 'brush');
    case 'hat':
      return playHat(buffer, hit.at, hit.velocity, random, 'closed');
    case 'open-hat':
      return playHat(buffer, hit.at, hit.velocity, random, 'open');
    case 'crash':
      return playHat(buffer, hit.at, hit.velocity, random, 'crash');
  }
}

function playStruck(buffer: Float32Array, notes: readonly Note[], sound: keyof typeof STRUCK): void {
  const { partials, decay, gain } = STRUCK[sound];
  for (const note of notes) playPartials(buffer, note, partials, decay, gain);
}

function playChordSound(
  buffer: Float32Array,
  notes: readonly Note[],
  sound: ChordSound,
  brightness: number,
  random: Random,
): void {
  if (sound === 'pad' || sound === 'strings') {
    const voice = sound === 'pad' ? SYNTH_CHORDS : STRINGS;
    const bright = { ...voice, cutoff: voice.cutoff * brightness };
    for (const note of notes) playSubtractive(buffer, note, bright, random);
    return;
  }
  playStruck(buffer, notes, sound);
}

/** Plays every part of the score with the style's instruments; each part in a buffer of `frames`. */
export function playScore(
  score: Score,
  style: Style,
  brightness: number,
  frames: number,
  random: Random,
): Partial<Record<PartName, Float32Array>> {
  // Parts with nothing to play get no buffer of the song's length (a long song's parts are large).
  const parts = Object.fromEntries(
    (Object.keys(score) as PartName[]).map((name) => [name, new Float32Array(score[name].length > 0 ? frames : 0)]),
  ) as Record<PartName, Float32Array>;
  const drums = random.fork('drum-sounds');
  for (const hit of score.drums) playDrum(parts.drums, hit, drums);
  const tones = random.fork('tones');
  const bass = style.bass === 'sub' ? SUB_BASS : { ...BASS, cutoff: BASS.cutoff * brightness };
  for (const note of score.bass) playSubtractive(parts.bass, note, bass, tones);
  playChordSound(parts.chords, score.chords, style.chords, brightness, tones);
  const pad = { ...PAD, cutoff: PAD.cutoff * brightness };
  for (const note of score.pad) playSubtractive(parts.pad, note, pad, tones);
  playStruck(parts.arpeggio, score.arpeggio, 'harp');
  if (style.lead === 'pluck') playStruck(parts.lead, score.lead, 'pluck');
  else {
    const lead = { ...LEADS[style.lead], cutoff: LEADS[style.lead].cutoff * brightness };
    for (const note of score.lead) playSubtractive(parts.lead, note, lead, tones);
  }
  sing(parts.vocal, score.vocal, random.fork('singer'));
  return Object.fromEntries(Object.entries(parts).filter(([, buffer]) => buffer.length > 0));
}
