import type { SongPlan, Section } from './plan.js';
import { Random } from './random.js';
import { progressionChords, type ChordTones } from './theory.js';
import {
  playHat,
  playKick,
  playPartials,
  playSnare,
  playSubtractive,
  SAMPLE_RATE,
  type Note,
  type SubtractiveVoice,
} from './synth/voices.js';

/** The song's parts before mixing, one mono buffer each. */
export interface Parts {
  drums: Float32Array;
  bass: Float32Array;
  chords: Float32Array;
}

/** The chord of each bar of a section. */
function chordsOf(plan: SongPlan, section: Section): ChordTones[] {
  const chords = progressionChords(plan.key, section.progression);
  return Array.from({ length: section.bars }, (_, bar) =>
    // A section's last bar returns to the tonic chord, so each section lands at home.
    bar === section.bars - 1 && section.name === 'outro'
      ? (progressionChords(plan.key, [1])[0] as ChordTones)
      : (chords[bar % chords.length] as ChordTones),
  );
}

/** Seconds at which the `step`-th eighth note of a bar falls, with the style's swing. */
function eighth(plan: SongPlan, barStart: number, step: number): number {
  const swing = step % 2 === 1 ? plan.style.swing * plan.beatSeconds * 0.5 : 0;
  return barStart + step * plan.beatSeconds * 0.5 + swing;
}

function playDrums(buffer: Float32Array, plan: SongPlan, section: Section, barStart: number, random: Random): void {
  const feel = plan.style.drums;
  const v = 0.55 + 0.45 * section.energy;
  // Even drum-less styles keep a soft pulse, so the song has a felt beat.
  if (feel === 'none') {
    for (let beat = 0; beat < 4; beat++) playKick(buffer, barStart + beat * plan.beatSeconds, 0.25 * v);
    return;
  }
  for (let step = 0; step < 8; step++) {
    const at = eighth(plan, barStart, step);
    const onBeat = step % 2 === 0;
    const beat = step / 2;
    let kick = false;
    let snare = false;
    switch (feel) {
      case 'four-on-the-floor':
        kick = onBeat;
        snare = beat === 1 || beat === 3;
        break;
      case 'backbeat':
        kick = step === 0 || step === 4 || (step === 5 && section.energy > 0.8);
        snare = step === 2 || step === 6;
        break;
      case 'boom-bap':
        kick = step === 0 || step === 5 || step === 4;
        snare = step === 2 || step === 6;
        break;
      case 'half-time':
        kick = step === 0 || step === 3;
        snare = step === 4;
        break;
      case 'brushes':
        kick = step === 0 || step === 4;
        snare = step === 2 || step === 6;
        break;
    }
    // Every beat carries a kick or a snare at least softly: the pulse stays on the beat.
    if (onBeat && !kick && !snare) playKick(buffer, at, 0.35 * v);
    if (kick) playKick(buffer, at, 0.95 * v);
    if (snare) playSnare(buffer, at, 0.7 * v, random, feel === 'brushes');
    if (section.name !== 'intro' || onBeat)
      playHat(buffer, at, (onBeat ? 0.8 : 0.5) * v, random, feel === 'four-on-the-floor' && !onBeat);
  }
}

const BASS_VOICE: SubtractiveVoice = {
  wave: 'saw',
  unison: 1,
  detuneCents: 0,
  attack: 0.005,
  decay: 0.2,
  sustain: 0.7,
  release: 0.06,
  cutoff: 180,
  cutoffEnvelope: 600,
  resonance: 0.3,
  gain: 0.55,
};

function playBass(buffer: Float32Array, plan: SongPlan, chord: ChordTones, barStart: number, random: Random): void {
  const beat = plan.beatSeconds;
  const notes: Note[] = [];
  switch (plan.style.bass) {
    case 'root-eighths':
    case 'pulse':
      for (let step = 0; step < 8; step++)
        notes.push({
          start: eighth(plan, barStart, step),
          length: beat * 0.45,
          midi: chord.root,
          velocity: step % 2 ? 0.7 : 0.9,
        });
      break;
    case 'walking': {
      // Root, third, fifth, then a step above the fifth leading to the next bar (tones start at the root).
      const [third = 4, fifth = 7] = chord.tones.slice(1).map((tone) => tone - (chord.tones[0] ?? tone));
      const walk = [0, third, fifth, fifth + 2];
      walk.forEach((step, i) =>
        notes.push({ start: barStart + i * beat, length: beat * 0.9, midi: chord.root + step, velocity: 0.85 }),
      );
      break;
    }
    case 'sub':
      notes.push({ start: barStart, length: beat * 1.5, midi: chord.root, velocity: 1 });
      notes.push({ start: eighth(plan, barStart, 5), length: beat * 1.2, midi: chord.root, velocity: 0.8 });
      break;
    case 'long':
      notes.push({ start: barStart, length: beat * 3.9, midi: chord.root, velocity: 0.8 });
      break;
  }
  const voice = plan.style.bass === 'sub' ? { ...BASS_VOICE, wave: 'sine' as const, cutoff: 400 } : BASS_VOICE;
  for (const note of notes) playSubtractive(buffer, note, voice, random);
}

const PAD_VOICE: SubtractiveVoice = {
  wave: 'saw',
  unison: 2,
  detuneCents: 14,
  attack: 0.3,
  decay: 0.5,
  sustain: 0.8,
  release: 0.6,
  cutoff: 700,
  cutoffEnvelope: 900,
  resonance: 0.1,
  gain: 0.12,
};

const PIANO_PARTIALS = [1, 0.5, 0.3, 0.2, 0.12, 0.08, 0.05];

function playChords(buffer: Float32Array, plan: SongPlan, chord: ChordTones, barStart: number, random: Random): void {
  const bar = plan.barSeconds;
  if (plan.style.chords === 'pad' || plan.style.chords === 'strings' || plan.style.chords === 'organ') {
    const voice = { ...PAD_VOICE, cutoff: PAD_VOICE.cutoff * plan.brightness };
    for (const midi of chord.tones)
      playSubtractive(buffer, { start: barStart, length: bar * 0.95, midi, velocity: 1 }, voice, random);
    return;
  }
  // Struck instruments play on beats 1 and 3 (guitars strum every beat).
  const hits = plan.style.chords === 'guitar' ? [0, 1, 2, 3] : [0, 2];
  for (const beat of hits) {
    chord.tones.forEach((midi, i) =>
      playPartials(
        buffer,
        {
          start: barStart + beat * plan.beatSeconds + i * 0.012,
          length: plan.beatSeconds * (4 / hits.length) * 0.9,
          midi,
          velocity: beat === 0 ? 0.9 : 0.7,
        },
        PIANO_PARTIALS,
        1.2,
        0.12,
      ),
    );
  }
}

/** Renders the song's parts from its plan. */
export function renderParts(plan: SongPlan, random: Random): Parts {
  const frames = Math.round(plan.seconds * SAMPLE_RATE);
  const parts: Parts = {
    drums: new Float32Array(frames),
    bass: new Float32Array(frames),
    chords: new Float32Array(frames),
  };
  const drums = random.fork('drums');
  const bass = random.fork('bass');
  const keys = random.fork('chords');
  for (const section of plan.sections) {
    const chords = chordsOf(plan, section);
    chords.forEach((chord, i) => {
      const barStart = (section.startBar + i) * plan.barSeconds;
      playDrums(parts.drums, plan, section, barStart, drums);
      if (section.name !== 'intro') playBass(parts.bass, plan, chord, barStart, bass);
      playChords(parts.chords, plan, chord, barStart, keys);
    });
  }
  return parts;
}
