import { Chord, Key, Note } from 'tonal';

export type Mode = 'major' | 'minor';

/** Tonic and mode of a piece, for example A minor. */
export interface MusicalKey {
  tonic: string;
  mode: Mode;
}

/** One chord of a progression: its name and its tones as MIDI notes around the given octave. */
export interface ChordTones {
  name: string;
  /** Root as a MIDI note in octave 2 (the bass register). */
  root: number;
  /** Chord tones from the root upwards, MIDI notes in octave 3 to 4. */
  tones: number[];
}

/** "A minor" → "A Minor", the form the studio shows keys in. */
export function keyName(key: MusicalKey): string {
  return `${key.tonic} ${key.mode === 'major' ? 'Major' : 'Minor'}`;
}

/** The relative key: A minor ↔ C major. */
export function relativeKey(key: MusicalKey): MusicalKey {
  const interval = key.mode === 'minor' ? '3m' : '-3m';
  const tonic = Note.simplify(Note.enharmonic(Note.pitchClass(Note.transpose(key.tonic, interval))));
  return { tonic: sharpName(tonic), mode: key.mode === 'minor' ? 'major' : 'minor' };
}

/** The sharp spelling of a pitch class (the generator's keys are named with sharps only). */
export function sharpName(pitchClass: string): string {
  const chroma = Note.chroma(pitchClass);
  return ['C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B'][chroma] as string;
}

/** Pitch class number 0 (C) to 11 (B). */
export function chromaOf(tonic: string): number {
  return Note.chroma(tonic);
}

/** Scale degrees as semitones above the tonic. */
export function scaleSteps(mode: Mode): number[] {
  return mode === 'major' ? [0, 2, 4, 5, 7, 9, 11] : [0, 2, 3, 5, 7, 8, 10];
}

/** The MIDI notes of the key's scale between `low` and `high`. */
export function scaleNotes(key: MusicalKey, low: number, high: number): number[] {
  const tonic = chromaOf(key.tonic);
  const steps = new Set(scaleSteps(key.mode).map((s) => (s + tonic) % 12));
  const notes: number[] = [];
  for (let midi = low; midi <= high; midi++) if (steps.has(midi % 12)) notes.push(midi);
  return notes;
}

/**
 * The diatonic triads of a progression given as scale degrees (1 = tonic … 7), in the key: the
 * chord names come from the key's triads, their tones from the chord.
 */
export function progressionChords(key: MusicalKey, degrees: readonly number[]): ChordTones[] {
  const triads = key.mode === 'major' ? Key.majorKey(key.tonic).triads : Key.minorKey(key.tonic).natural.triads;
  return degrees.map((degree) => {
    const name = triads[(degree - 1) % 7] as string;
    const chord = Chord.get(name);
    const rootChroma = Note.chroma(chord.tonic ?? key.tonic);
    // Every chord is voiced inside one octave and a half above C3, so the progression moves by
    // small steps instead of jumping with its roots.
    const tones = chord.notes
      .map((tone) => 48 + Note.chroma(tone))
      .map((midi) => (midi < 48 + rootChroma ? midi + 12 : midi))
      .map((midi) => (midi > 67 ? midi - 12 : midi))
      .sort((a, b) => a - b);
    return { name, root: 36 + rootChroma, tones };
  });
}

/** Frequency in hertz of a MIDI note. */
export function frequencyOf(midi: number): number {
  return 440 * 2 ** ((midi - 69) / 12);
}
