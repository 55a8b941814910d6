import type { Section, SongPlan } from '../plan.js';
import { progressionChords, type ChordTones } from '../theory.js';
import type { Note } from '../synth/voices.js';
import { eighthAt } from './time.js';

/** The chord of each bar of a section; the song's last bar is the tonic chord, so it ends at home. */
export function sectionChords(plan: SongPlan, section: Section): ChordTones[] {
  const chords = progressionChords(plan.key, section.progression);
  const last = plan.sections[plan.sections.length - 1] === section;
  return Array.from({ length: section.bars }, (_, bar) =>
    last && bar === section.bars - 1
      ? (progressionChords(plan.key, [1])[0] as ChordTones)
      : (chords[bar % chords.length] as ChordTones),
  );
}

export function bassBar(plan: SongPlan, section: Section, chord: ChordTones, barStart: number): Note[] {
  if (section.name === 'intro' && plan.sections.length > 1) return [];
  const beat = plan.beatSeconds;
  const velocity = 0.75 + 0.25 * section.energy;
  switch (plan.style.bass) {
    case 'root-eighths':
    case 'pulse':
      return Array.from({ length: 8 }, (_, step) => ({
        start: eighthAt(plan, barStart, step),
        length: beat * 0.45,
        midi: chord.root + (plan.style.bass === 'pulse' && step % 4 === 3 ? 12 : 0),
        velocity: velocity * (step % 2 ? 0.75 : 1),
      }));
    case 'walking': {
      // Root, third, fifth, then a step above the fifth leading on (tones start at the root).
      const [third = 4, fifth = 7] = chord.tones.slice(1).map((tone) => tone - (chord.tones[0] ?? tone));
      return [0, third, fifth, fifth + 2].map((step, i) => ({
        start: barStart + i * beat,
        length: beat * 0.9,
        midi: chord.root + step,
        velocity,
      }));
    }
    case 'sub':
      return [
        { start: barStart, length: beat * 1.5, midi: chord.root, velocity },
        { start: eighthAt(plan, barStart, 5), length: beat * 1.2, midi: chord.root, velocity: velocity * 0.8 },
      ];
    case 'long':
      return [{ start: barStart, length: beat * 3.9, midi: chord.root, velocity: velocity * 0.9 }];
  }
}

/** The chord instrument's notes: held for sustained sounds, struck in the style's rhythm otherwise. */
export function chordBar(plan: SongPlan, section: Section, chord: ChordTones, barStart: number): Note[] {
  const beat = plan.beatSeconds;
  const velocity = 0.6 + 0.4 * section.energy;
  const sound = plan.style.chords;
  if (sound === 'pad' || sound === 'strings' || sound === 'organ')
    return chord.tones.map((midi) => ({ start: barStart, length: plan.barSeconds * 0.98, midi, velocity }));
  // Guitars strum every beat (down-strokes spread low to high); keys play on beats 1 and 3 and
  // push into beat 3 in busier sections.
  const hits = sound === 'guitar' ? [0, 1, 2, 3] : section.energy >= 0.9 ? [0, 1.5, 2] : [0, 2];
  return hits.flatMap((at, h) =>
    chord.tones.map((midi, i) => ({
      start: barStart + at * beat + i * (sound === 'guitar' ? 0.015 : 0.004),
      length: ((hits[h + 1] ?? 4) - at) * beat * 0.92,
      midi,
      velocity: velocity * (at === 0 ? 1 : 0.8),
    })),
  );
}

/** A soft sustained layer an octave above the chords (the song's air), louder in calm sections. */
export function padBar(plan: SongPlan, section: Section, chord: ChordTones, barStart: number): Note[] {
  const velocity = 1 - 0.5 * section.energy;
  return chord.tones.map((midi) => ({ start: barStart, length: plan.barSeconds * 0.99, midi: midi + 12, velocity }));
}

/** The chord broken into eighths, up and down, for styles without drums. */
export function arpeggioBar(plan: SongPlan, section: Section, chord: ChordTones, barStart: number): Note[] {
  const shape = [0, 1, 2, 3, 2, 1, 2, 1];
  const tones = [...chord.tones, (chord.tones[0] ?? 60) + 12];
  return shape.map((index, step) => ({
    start: eighthAt(plan, barStart, step),
    length: plan.beatSeconds * 0.5,
    midi: (tones[index] as number) + 12,
    velocity: (step % 2 === 0 ? 0.75 : 0.55) * (0.7 + 0.3 * section.energy),
  }));
}
