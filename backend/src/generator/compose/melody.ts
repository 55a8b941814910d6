import type { Section, SongPlan } from '../plan.js';
import type { Random } from '../random.js';
import { chromaOf, scaleNotes, type ChordTones } from '../theory.js';
import type { Note } from '../synth/voices.js';
import type { SungSyllable } from './lyrics.js';
import type { Syllable } from './score.js';

/** Bar rhythms in eighth notes (each sums to 8). */
const RHYTHM_CELLS: readonly (readonly number[])[] = [
  [2, 2, 2, 2],
  [3, 1, 2, 2],
  [1, 1, 2, 4],
  [2, 1, 1, 4],
  [4, 2, 2],
  [2, 2, 4],
  [3, 3, 2],
  [1, 1, 1, 1, 2, 2],
  [2, 4, 2],
];

/** Where a voice sings or plays: its lowest and highest MIDI notes. */
interface Register {
  low: number;
  high: number;
}

/**
 * Chooses pitches for a line: on strong beats the chord tone nearest to where the line is, in
 * between steps along the scale, ending on the tonic. A walk, so the line moves like a tune
 * instead of jumping about.
 */
class PitchWalk {
  private readonly scale: number[];
  private index: number;

  constructor(
    private readonly plan: SongPlan,
    register: Register,
    private readonly random: Random,
  ) {
    this.scale = scaleNotes(plan.key, register.low, register.high);
    this.index = Math.floor(this.scale.length / 2);
  }

  next(chord: ChordTones, strong: boolean): number {
    if (strong) {
      const chordClasses = new Set(chord.tones.map((t) => t % 12));
      this.index = this.nearest((midi) => chordClasses.has(midi % 12));
    } else {
      const step = this.random.pick([-2, -1, -1, 1, 1, 2]);
      // Lean back towards the middle of the register near its edges.
      const drift = this.index < 3 ? 1 : this.index > this.scale.length - 4 ? -1 : 0;
      this.index = Math.max(0, Math.min(this.scale.length - 1, this.index + (drift || step)));
    }
    return this.scale[this.index] as number;
  }

  /** The tonic nearest to where the line is, to end a phrase at home. */
  home(): number {
    const tonic = chromaOf(this.plan.key.tonic);
    this.index = this.nearest((midi) => midi % 12 === tonic);
    return this.scale[this.index] as number;
  }

  private nearest(accept: (midi: number) => boolean): number {
    for (let distance = 0; distance < this.scale.length; distance++) {
      for (const candidate of [this.index - distance, this.index + distance]) {
        const midi = this.scale[candidate];
        if (midi !== undefined && accept(midi)) return candidate;
      }
    }
    return this.index;
  }
}

const LEAD_REGISTER: Register = { low: 67, high: 84 };
const VOCAL_REGISTER: Register = { low: 57, high: 72 };

/**
 * The lead melody of a section: a two-bar rhythm (chosen once per kind of section, so choruses
 * sound alike) with pitches on the chords, the section's last note on the tonic.
 */
export function leadMelody(plan: SongPlan, section: Section, chords: ChordTones[], random: Random): Note[] {
  const shape = random.fork(`lead-${section.name}`);
  const cells = [shape.pick(RHYTHM_CELLS), shape.pick(RHYTHM_CELLS)];
  const lift = section.name === 'chorus' ? 3 : 0;
  const walk = new PitchWalk(plan, { low: LEAD_REGISTER.low + lift, high: LEAD_REGISTER.high + lift }, shape);
  const eighth = plan.beatSeconds / 2;
  const notes: Note[] = [];
  chords.forEach((chord, bar) => {
    const barStart = (section.startBar + bar) * plan.barSeconds;
    let position = 0;
    const cell = cells[bar % 2] as readonly number[];
    cell.forEach((length, i) => {
      const lastNote = bar === chords.length - 1 && i === cell.length - 1;
      const midi = lastNote ? walk.home() : walk.next(chord, position % 4 === 0);
      notes.push({
        start: barStart + position * eighth,
        length: length * eighth * 0.9,
        midi,
        velocity: (position % 4 === 0 ? 0.9 : 0.72) * (0.8 + 0.2 * section.energy),
      });
      position += length;
    });
  });
  return notes;
}

/**
 * The sung line of a section: each lyric line spans two bars, one note per syllable on eighths
 * (sixteenths for long lines), its last syllable held. `lines` is read from `cursor.line` on and
 * the cursor moves on, so the lyrics run on through the song's sung sections.
 */
export function vocalLine(
  plan: SongPlan,
  section: Section,
  chords: ChordTones[],
  lines: SungSyllable[][],
  cursor: { line: number },
  random: Random,
): Syllable[] {
  if (lines.length === 0) return [];
  const walk = new PitchWalk(plan, VOCAL_REGISTER, random.fork(`vocal-${section.name}`));
  const sung: Syllable[] = [];
  for (let bar = 0; bar + 1 < chords.length || (bar === 0 && chords.length === 1); bar += 2) {
    const line = (lines[cursor.line % lines.length] as SungSyllable[]).slice(0, 24);
    cursor.line++;
    const barStart = (section.startBar + bar) * plan.barSeconds;
    const slots = Math.min(chords.length - bar, 2) * 8 - 2;
    const step = line.length > slots ? plan.beatSeconds / 4 : plan.beatSeconds / 2;
    const fitted = line.slice(0, Math.floor((slots * plan.beatSeconds) / 2 / step));
    fitted.forEach((syllable, i) => {
      const start = barStart + i * step;
      const chord = chords[bar + Math.floor((start - barStart) / plan.barSeconds)] ?? (chords[bar] as ChordTones);
      const last = i === fitted.length - 1;
      const onBeat =
        Math.abs((start - barStart) / plan.beatSeconds - Math.round((start - barStart) / plan.beatSeconds)) < 1e-6;
      sung.push({
        ...syllable,
        start,
        length: last ? Math.max(step, barStart + (slots / 2) * plan.beatSeconds - start) : step * 0.92,
        midi: last ? walk.home() : walk.next(chord, onBeat && i % 2 === 0),
        velocity: onBeat ? 0.9 : 0.78,
      });
    });
  }
  return sung;
}
