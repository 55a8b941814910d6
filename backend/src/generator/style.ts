import type { Mode } from './theory.js';

export type DrumFeel = 'four-on-the-floor' | 'backbeat' | 'boom-bap' | 'half-time' | 'brushes' | 'none';
export type ChordSound = 'pad' | 'piano' | 'electric-piano' | 'organ' | 'strings' | 'guitar';
export type LeadSound = 'saw' | 'square' | 'sine' | 'flute' | 'pluck';

/** How a genre sounds: its usual tempo, groove, instruments and progressions. */
export interface Style {
  genre: string;
  bpm: number;
  mode: Mode;
  drums: DrumFeel;
  /** 0 (straight) to 0.33 (triplet swing) of an eighth note. */
  swing: number;
  bass: 'root-eighths' | 'walking' | 'sub' | 'pulse' | 'long';
  chords: ChordSound;
  lead: LeadSound;
  /** Low-pass opening of the synth voices, 0.5 (dark) to 1.5 (bright). */
  brightness: number;
  /** Wet share of the reverb send, 0 to 1. */
  space: number;
  /** Progressions as scale degrees, by mode. */
  progressions: Record<Mode, number[][]>;
}

const POP_PROGRESSIONS: Record<Mode, number[][]> = {
  major: [
    [1, 5, 6, 4],
    [1, 6, 4, 5],
    [1, 4, 6, 5],
  ],
  minor: [
    [1, 6, 3, 7],
    [1, 4, 6, 5],
    [1, 7, 6, 7],
  ],
};
const JAZZ_PROGRESSIONS: Record<Mode, number[][]> = {
  major: [
    [1, 6, 2, 5],
    [1, 4, 2, 5],
  ],
  minor: [
    [1, 4, 7, 3],
    [1, 6, 4, 5],
  ],
};
const CINEMATIC_PROGRESSIONS: Record<Mode, number[][]> = {
  major: [
    [1, 4, 1, 5],
    [1, 6, 4, 5],
  ],
  minor: [
    [1, 6, 7, 1],
    [1, 4, 6, 5],
  ],
};

type StyleEntry = Omit<Style, 'genre'>;

const STYLES: Record<string, StyleEntry> = {
  Electronic: {
    bpm: 124,
    mode: 'minor',
    drums: 'four-on-the-floor',
    swing: 0,
    bass: 'pulse',
    chords: 'pad',
    lead: 'saw',
    brightness: 1.2,
    space: 0.3,
    progressions: POP_PROGRESSIONS,
  },
  'Hip Hop': {
    bpm: 90,
    mode: 'minor',
    drums: 'boom-bap',
    swing: 0.12,
    bass: 'sub',
    chords: 'electric-piano',
    lead: 'square',
    brightness: 0.8,
    space: 0.2,
    progressions: POP_PROGRESSIONS,
  },
  Rock: {
    bpm: 120,
    mode: 'major',
    drums: 'backbeat',
    swing: 0,
    bass: 'root-eighths',
    chords: 'guitar',
    lead: 'saw',
    brightness: 1.1,
    space: 0.2,
    progressions: POP_PROGRESSIONS,
  },
  Jazz: {
    bpm: 120,
    mode: 'major',
    drums: 'brushes',
    swing: 0.3,
    bass: 'walking',
    chords: 'electric-piano',
    lead: 'sine',
    brightness: 0.9,
    space: 0.25,
    progressions: JAZZ_PROGRESSIONS,
  },
  Classical: {
    bpm: 90,
    mode: 'major',
    drums: 'none',
    swing: 0,
    bass: 'long',
    chords: 'strings',
    lead: 'flute',
    brightness: 0.9,
    space: 0.45,
    progressions: CINEMATIC_PROGRESSIONS,
  },
  Ambient: {
    bpm: 80,
    mode: 'minor',
    drums: 'none',
    swing: 0,
    bass: 'long',
    chords: 'pad',
    lead: 'sine',
    brightness: 0.7,
    space: 0.6,
    progressions: CINEMATIC_PROGRESSIONS,
  },
  Pop: {
    bpm: 110,
    mode: 'major',
    drums: 'backbeat',
    swing: 0,
    bass: 'root-eighths',
    chords: 'piano',
    lead: 'square',
    brightness: 1.1,
    space: 0.25,
    progressions: POP_PROGRESSIONS,
  },
  'R&B': {
    bpm: 85,
    mode: 'minor',
    drums: 'half-time',
    swing: 0.15,
    bass: 'sub',
    chords: 'electric-piano',
    lead: 'sine',
    brightness: 0.85,
    space: 0.3,
    progressions: JAZZ_PROGRESSIONS,
  },
  Country: {
    bpm: 110,
    mode: 'major',
    drums: 'backbeat',
    swing: 0.08,
    bass: 'root-eighths',
    chords: 'guitar',
    lead: 'pluck',
    brightness: 1,
    space: 0.2,
    progressions: CINEMATIC_PROGRESSIONS,
  },
  Folk: {
    bpm: 100,
    mode: 'major',
    drums: 'brushes',
    swing: 0.05,
    bass: 'long',
    chords: 'guitar',
    lead: 'flute',
    brightness: 0.95,
    space: 0.3,
    progressions: CINEMATIC_PROGRESSIONS,
  },
  Orchestral: {
    bpm: 96,
    mode: 'minor',
    drums: 'half-time',
    swing: 0,
    bass: 'long',
    chords: 'strings',
    lead: 'flute',
    brightness: 0.9,
    space: 0.5,
    progressions: CINEMATIC_PROGRESSIONS,
  },
  Synthwave: {
    bpm: 100,
    mode: 'minor',
    drums: 'backbeat',
    swing: 0,
    bass: 'pulse',
    chords: 'pad',
    lead: 'saw',
    brightness: 1.15,
    space: 0.4,
    progressions: POP_PROGRESSIONS,
  },
  'Lo-Fi': {
    bpm: 80,
    mode: 'minor',
    drums: 'boom-bap',
    swing: 0.18,
    bass: 'sub',
    chords: 'electric-piano',
    lead: 'sine',
    brightness: 0.6,
    space: 0.3,
    progressions: JAZZ_PROGRESSIONS,
  },
};

/** Words in a prompt that point at a genre when none was chosen. */
const GENRE_WORDS: [RegExp, string][] = [
  [/\b(hip[- ]?hop|rap|trap|boom[- ]?bap)\b/i, 'Hip Hop'],
  [/\b(lo-?fi|chillhop)\b/i, 'Lo-Fi'],
  [/\b(synthwave|retrowave|80s)\b/i, 'Synthwave'],
  [/\b(house|techno|edm|electro|electronic|trance|dance)\b/i, 'Electronic'],
  [/\b(rock|punk|grunge|metal)\b/i, 'Rock'],
  [/\b(jazz|swing|bebop)\b/i, 'Jazz'],
  [/\b(ambient|drone|soundscape)\b/i, 'Ambient'],
  [/\b(orchestral|cinematic|epic|film score)\b/i, 'Orchestral'],
  [/\b(classical|baroque|piano sonata)\b/i, 'Classical'],
  [/\b(r&b|rnb|soul)\b/i, 'R&B'],
  [/\b(country|bluegrass)\b/i, 'Country'],
  [/\b(folk|acoustic)\b/i, 'Folk'],
  [/\b(pop)\b/i, 'Pop'],
];

/** Moods and the mode, energy and brightness they lean to. */
const MOODS: Record<string, { mode: Mode; energy: number; brightness: number }> = {
  upbeat: { mode: 'major', energy: 0.8, brightness: 1.1 },
  chill: { mode: 'major', energy: 0.35, brightness: 0.85 },
  energetic: { mode: 'minor', energy: 0.95, brightness: 1.15 },
  dark: { mode: 'minor', energy: 0.6, brightness: 0.75 },
  bright: { mode: 'major', energy: 0.7, brightness: 1.25 },
  atmospheric: { mode: 'minor', energy: 0.4, brightness: 0.9 },
  dreamy: { mode: 'major', energy: 0.4, brightness: 0.95 },
  aggressive: { mode: 'minor', energy: 1, brightness: 1.2 },
  sad: { mode: 'minor', energy: 0.4, brightness: 0.8 },
  happy: { mode: 'major', energy: 0.75, brightness: 1.15 },
  melancholic: { mode: 'minor', energy: 0.4, brightness: 0.8 },
  uplifting: { mode: 'major', energy: 0.8, brightness: 1.15 },
};

/** The style of a genre named by the caller, else the one the prompt's words point at, else pop. */
export function styleFor(genre: string | undefined, prompt: string): Style {
  const named = genre?.toLowerCase().trim();
  const key =
    Object.keys(STYLES).find((name) => name.toLowerCase() === named) ??
    GENRE_WORDS.find(([words]) => words.test(genre ?? ''))?.[1] ??
    GENRE_WORDS.find(([words]) => words.test(prompt))?.[1] ??
    'Pop';
  return { genre: key, ...(STYLES[key] as StyleEntry) };
}

/** The mood named by the caller, else the first mood word of the prompt, named as the Generate page names moods ("Chill"). */
export function moodFor(
  mood: string | undefined,
  prompt: string,
): { name: string; mode: Mode; energy: number; brightness: number } | undefined {
  const named = mood?.toLowerCase().trim();
  const word =
    named && named in MOODS ? named : Object.keys(MOODS).find((m) => new RegExp(`\\b${m}\\b`, 'i').test(prompt));
  const feel = word === undefined ? undefined : MOODS[word];
  return word && feel ? { name: word.charAt(0).toUpperCase() + word.slice(1), ...feel } : undefined;
}
