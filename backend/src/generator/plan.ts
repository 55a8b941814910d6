import { Random } from './random.js';
import { parseKey, type GenerationRequest } from './request.js';
import { moodFor, styleFor, type Style } from './style.js';
import { keyName, sharpName, type MusicalKey } from './theory.js';

export type SectionName = 'intro' | 'verse' | 'chorus' | 'bridge' | 'outro';

export interface Section {
  name: SectionName;
  /** First bar (from 0) and number of bars. */
  startBar: number;
  bars: number;
  /** 0 (sparse) to 1 (everything playing). */
  energy: number;
  /** Scale degrees of the section's chords, one per bar, repeating. */
  progression: number[];
}

/** Everything the song is built from, decided once from the request and the seed. */
export interface SongPlan {
  key: MusicalKey;
  bpm: number;
  style: Style;
  mood?: string;
  /** How hard the song drives, 0 to 1 (from the mood). */
  energy: number;
  brightness: number;
  sections: Section[];
  /** Seconds per beat and per 4/4 bar. */
  beatSeconds: number;
  barSeconds: number;
  /** The length asked for; the bars fill it and the last chord rings out to the end. */
  seconds: number;
}

// A key named in the prompt: "in A minor", "Key of F#", "key: Bb". Letter case is ignored except
// for the note: it must be a capital or carry a mode word, so "in a dark mood" names no key.
const MODE_WORD = '[Mm](?:[Aa][Jj](?:[Oo][Rr])?|[Ii][Nn](?:[Oo][Rr])?)';
const PROMPT_KEY = new RegExp(
  `\\b(?:[Ii][Nn]|[Kk][Ee][Yy] [Oo][Ff]|[Kk][Ee][Yy]:)\\s*` +
    `(?:([A-G][#b♯♭]?)(?:\\s*(${MODE_WORD})\\b)?(?![\\w#♯♭])|([a-g][#b♯♭]?)\\s+(${MODE_WORD})\\b)`,
);
const PROMPT_BPM = /\b(\d{2,3})\s*bpm\b/i;

/** Which progression each section plays; intros and outros dwell on the home chord, which sets the key. */
const PROGRESSION_OF: Record<SectionName, (p: { verse: number[]; chorus: number[]; bridge: number[] }) => number[]> = {
  intro: () => [1, 1, 4, 1],
  verse: (p) => p.verse,
  chorus: (p) => p.chorus,
  bridge: (p) => p.bridge,
  outro: () => [4, 1, 5, 1],
};

const ENERGY: Record<SectionName, number> = { intro: 0.35, verse: 0.65, chorus: 1, bridge: 0.55, outro: 0.35 };

/** The key the prompt names, if any (whole words only). */
export function keyInPrompt(prompt: string): GenerationRequest['key'] | undefined {
  const match = PROMPT_KEY.exec(prompt);
  if (!match) return undefined;
  const note = match[1] ?? match[3] ?? '';
  const mode = match[2] ?? match[4] ?? '';
  return parseKey(`${note} ${mode}`.trim());
}

/**
 * Sections filling `totalBars`: an intro and an outro when there is room, and between them
 * verses and choruses (with a bridge before the last chorus in longer songs), in blocks of 8
 * bars, or 4 when short.
 */
export function arrange(totalBars: number): { name: SectionName; bars: number }[] {
  if (totalBars <= 4) return [{ name: 'verse', bars: totalBars }];
  const edge = totalBars >= 24 ? 4 : totalBars >= 10 ? 2 : 1;
  const middle = totalBars - 2 * edge;
  const block = middle >= 16 ? 8 : 4;
  const blocks = Math.max(1, Math.floor(middle / block));
  const body = Array.from({ length: blocks }, (_, i) => {
    // Verses and choruses take turns; the song ends on a chorus, with a bridge before it when long.
    let name: SectionName = i % 2 === 0 ? 'verse' : 'chorus';
    if (i === blocks - 1 && blocks > 1) name = 'chorus';
    if (i === blocks - 2 && blocks >= 5) name = 'bridge';
    // The last block takes the bars left over.
    const bars = i === blocks - 1 ? middle - block * (blocks - 1) : block;
    return { name, bars };
  });
  return [{ name: 'intro', bars: edge }, ...body, { name: 'outro', bars: edge }];
}

export function planSong(request: GenerationRequest, random: Random): SongPlan {
  const style = styleFor(request.genre, request.prompt);
  const mood = moodFor(request.mood, request.prompt);
  const promptBpm = Number(PROMPT_BPM.exec(request.prompt)?.[1]);
  const bpm = request.bpm ?? (promptBpm >= 40 && promptBpm <= 240 ? promptBpm : style.bpm);
  const named = request.key ?? keyInPrompt(request.prompt);
  const key: MusicalKey = {
    tonic: named?.tonic ?? sharpName(random.pick(['C', 'D', 'E', 'F', 'G', 'A', 'B', 'C#', 'D#', 'F#', 'G#', 'A#'])),
    mode: named?.mode ?? mood?.mode ?? style.mode,
  };
  const beatSeconds = 60 / bpm;
  const barSeconds = 4 * beatSeconds;
  const totalBars = Math.max(1, Math.floor(request.duration / barSeconds));
  const verse = random.pick(style.progressions[key.mode]);
  const chorus = random.pick(style.progressions[key.mode]);
  const bridge = [4, 5, 6, 5].map((d) => (key.mode === 'minor' && d === 5 ? 7 : d));
  let startBar = 0;
  const sections = arrange(totalBars).map(({ name, bars }) => {
    const section: Section = {
      name,
      startBar,
      bars,
      energy: ENERGY[name],
      progression: PROGRESSION_OF[name]({ verse, chorus, bridge }),
    };
    startBar += bars;
    return section;
  });
  return {
    key,
    bpm,
    style,
    ...(mood ? { mood: mood.name } : {}),
    energy: mood?.energy ?? 0.7,
    brightness: style.brightness * (mood?.brightness ?? 1),
    sections,
    beatSeconds,
    barSeconds,
    seconds: request.duration,
  };
}

/** The key as the row and the reply name it, for example "A Minor". */
export function planKeyName(plan: SongPlan): string {
  return keyName(plan.key);
}
