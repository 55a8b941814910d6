import type { Note } from '../synth/voices.js';

export type DrumSound = 'kick' | 'snare' | 'hat' | 'open-hat' | 'crash' | 'brush';

export interface DrumHit {
  sound: DrumSound;
  /** Seconds from the start. */
  at: number;
  velocity: number;
}

/** One sung syllable: a note and the sounds that make it. */
export interface Syllable extends Note {
  text: string;
  /** The vowel sung: a, e, i, o or u. */
  vowel: Vowel;
  /** How it starts: with a hiss or burst of breath (s, t, k …), a voiced consonant (m, l, d …), or the vowel. */
  onset: 'noise' | 'voiced' | 'none';
}

export type Vowel = 'a' | 'e' | 'i' | 'o' | 'u';

/** Everything the song plays, before any sound is made. */
export interface Score {
  drums: DrumHit[];
  bass: Note[];
  chords: Note[];
  pad: Note[];
  /** Broken chords on eighths (drum-less styles keep their pulse with them). */
  arpeggio: Note[];
  lead: Note[];
  vocal: Syllable[];
}
