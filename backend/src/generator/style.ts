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
  electronic: {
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
  'hip hop': {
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
  rock: {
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
  jazz: {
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
  classical: {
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
  ambient: {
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
  pop: {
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
  'r&b': {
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
  country: {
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
  folk: {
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
  orchestral: {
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
  synthwave: {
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
  'lo-fi': {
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
  [/\b(hip[- ]?hop|rap|trap|boom[- ]?bap)\b/i, 'hip hop'],
  [/\b(lo-?fi|chillhop)\b/i, 'lo-fi'],
  [/\b(synthwave|retrowave|80s)\b/i, 'synthwave'],
  [/\b(house|techno|edm|electro|electronic|trance|dance)\b/i, 'electronic'],
  [/\b(rock|punk|grunge|metal)\b/i, 'rock'],
  [/\b(jazz|swing|bebop)\b/i, 'jazz'],
  [/\b(ambient|drone|soundscape)\b/i, 'ambient'],
  [/\b(orchestral|cinematic|epic|film score)\b/i, 'orchestral'],
  [/\b(classical|baroque|piano sonata)\b/i, 'classical'],
  [/\b(r&b|rnb|soul)\b/i, 'r&b'],
  [/\b(country|bluegrass)\b/i, 'country'],
  [/\b(folk|acoustic)\b/i, 'folk'],
  [/\b(pop)\b/i, 'pop'],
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
    (named && named in STYLES ? named : undefined) ??
    GENRE_WORDS.find(([words]) => words.test(genre ?? ''))?.[1] ??
    GENRE_WORDS.find(([words]) => words.test(prompt))?.[1] ??
    'pop';
  return { genre: key, ...(STYLES[key] as StyleEntry) };
}

/** The mood named by the caller, else the first mood word of the prompt. */
export function moodFor(
  mood: string | undefined,
  prompt: string,
): { name: string; mode: Mode; energy: number; brightness: number } | undefined {
  const named = mood?.toLowerCase().trim();
  if (named && named in MOODS) return { name: named, ...(MOODS[named] as (typeof MOODS)[string]) };
  const word = Object.keys(MOODS).find((m) => new RegExp(`\\b${m}\\b`, 'i').test(prompt));
  return word ? { name: word, ...(MOODS[word] as (typeof MOODS)[string]) } : undefined;
}
