/**
 * What the Generate page sends to "elevenlabs-music": prompt checks, duration clamps, the composed
 * prompt with its hint sentence, and the request bodies for music and sound effects.
 */
import {
  CHIP_GROUPS,
  FALLBACK_SECONDS,
  PROVIDERS,
  SOUND_EFFECT_SECONDS,
  type ChipGroup,
  type Provider,
} from './vocabulary';

export const MAX_PROMPT_CHARACTERS = 2000;
export const TITLE_CHARACTERS = 60;

export const PROMPT_MESSAGES = {
  empty: 'Please enter a prompt',
  tooLong: `Prompts can be at most ${MAX_PROMPT_CHARACTERS.toLocaleString('en-US')} characters.`,
  controlCharacters: 'Prompts cannot contain control characters (only line breaks and tabs).',
} as const;

// Line breaks and tabs are how people lay out lyrics and briefs; every other control character is refused.
// eslint-disable-next-line no-control-regex
const CONTROL_CHARACTER = /[\u0000-\u0008\u000b\u000c\u000e-\u001f\u007f]/;

/** Why this prompt cannot be sent, or null when it can. */
export function promptProblem(prompt: string): string | null {
  if (prompt.trim() === '') return PROMPT_MESSAGES.empty;
  if (prompt.length > MAX_PROMPT_CHARACTERS) return PROMPT_MESSAGES.tooLong;
  if (CONTROL_CHARACTER.test(prompt)) return PROMPT_MESSAGES.controlCharacters;
  return null;
}

const finiteOr = (seconds: number, fallback: number) => (Number.isFinite(seconds) ? seconds : fallback);
const clamp = (value: number, min: number, max: number) => Math.min(max, Math.max(min, value));

/** A music duration within the provider's range (whole seconds for "stable-audio"); not a number counts as 30. */
export function clampMusicDuration(provider: Provider, seconds: number): number {
  const range = PROVIDERS.find((p) => p.value === provider) ?? (PROVIDERS[0] as (typeof PROVIDERS)[number]);
  const clamped = clamp(finiteOr(seconds, FALLBACK_SECONDS), range.minSeconds, range.maxSeconds);
  return range.wholeSeconds ? Math.round(clamped) : clamped;
}

export function clampSoundEffectDuration(seconds: number): number {
  return clamp(finiteOr(seconds, FALLBACK_SECONDS), SOUND_EFFECT_SECONDS.min, SOUND_EFFECT_SECONDS.max);
}

export interface MusicianHint {
  /** The role's label, for example "Drummer". */
  role?: string;
  style?: string;
}

export interface MusicChoices {
  prompt: string;
  provider: Provider;
  duration: number;
  lyrics?: string;
  instrumental?: boolean;
  genre?: string;
  mood?: string;
  bpm?: number;
  key?: string;
  variation?: boolean;
  musician?: MusicianHint;
}

const positiveBpm = (bpm: number | undefined) =>
  bpm !== undefined && Number.isFinite(bpm) && bpm > 0 ? bpm : undefined;

// A key is a note after "in", "key of" or "key:". The note is a capital letter, or any letter with
// an accidental or a mode word after it, and it must end a word: "in a dark mood", "in Eden" and
// "key of a lifetime" name no key; "in A", "in f# minor" and "Key: Eb" do.
const ACCIDENTAL = '(?:#|♯|b|♭)';
const MODE = String.raw`(?:[Mm]aj(?:or)?|[Mm]in(?:or)?)\b`;
const NOTE = String.raw`(?:[A-G]${ACCIDENTAL}?|[a-g]${ACCIDENTAL}|[a-gA-G]${ACCIDENTAL}?\s*${MODE})(?![\w#♯♭])`;
const KEY_NAMED = new RegExp(String.raw`\b(?:[Ii][Nn]\s+|[Kk][Ee][Yy]\s+[Oo][Ff]\s+|[Kk][Ee][Yy]\s*:\s*)${NOTE}`);
const STATES = {
  genre: /\bgenre\s*:/i,
  mood: /\bmood\s*:/i,
  tempo: /\b\d{2,3}\s*bpm\b/i,
};

/** Whether the prompt already names a musical key ("in A minor", "key of F#", "key: Eb"). */
export function promptNamesKey(prompt: string): boolean {
  return KEY_NAMED.test(prompt);
}

/** "Genre: …. Mood: …. Tempo: … BPM. Key: …." for the chosen fields the prompt does not already state. */
export function hintSentence(prompt: string, choices: Pick<MusicChoices, 'genre' | 'mood' | 'bpm' | 'key'>): string {
  const bpm = positiveBpm(choices.bpm);
  const parts = [
    choices.genre && !STATES.genre.test(prompt) ? `Genre: ${choices.genre}` : '',
    choices.mood && !STATES.mood.test(prompt) ? `Mood: ${choices.mood}` : '',
    bpm !== undefined && !STATES.tempo.test(prompt) ? `Tempo: ${Math.round(bpm)} BPM` : '',
    choices.key && !promptNamesKey(prompt) ? `Key: ${choices.key}` : '',
  ].filter(Boolean);
  return parts.length ? `${parts.join('. ')}.` : '';
}

export const INSTRUMENTAL_SENTENCE = 'Instrumental, no vocals.';
export const VARIATION_SENTENCE =
  'Alternate take — vary the arrangement, instrumentation and melodic detail from the previous take while keeping the same brief.';

/** Whether the music asked for has no vocals: always for "stable-audio", else when asked for without lyrics. */
export function isInstrumental(choices: Pick<MusicChoices, 'provider' | 'instrumental' | 'lyrics'>): boolean {
  return choices.provider === 'stable-audio' || (Boolean(choices.instrumental) && !choices.lyrics?.trim());
}

/** The prompt as sent: the user's words, then the hints and sentences the choices add, blank lines between. */
export function composeMusicPrompt(choices: MusicChoices): string {
  const prompt = choices.prompt.trim();
  if (!prompt) return '';
  const { musician } = choices;
  const style = musician && (musician.role || musician.style) ? musicianSentence(musician) : '';
  return [
    prompt,
    hintSentence(prompt, choices),
    style,
    isInstrumental(choices) ? INSTRUMENTAL_SENTENCE : '',
    choices.variation ? VARIATION_SENTENCE : '',
  ]
    .filter(Boolean)
    .join('\n\n');
}

function musicianSentence({ role, style }: MusicianHint): string {
  const who = [role, style && `(${style})`].filter(Boolean).join(' ');
  return `Performed in the style of a ${who}.`;
}

/** A refinement: the prompt, a blank line and "Revision: <note>" (just the revision when there is no prompt). */
export function refinedPrompt(prompt: string, note: string): string {
  const revision = `Revision: ${note.trim()}`;
  return prompt.trim() ? `${prompt.trim()}\n\n${revision}` : revision;
}

export type ChipSelection = Partial<Record<ChipGroup, readonly string[]>>;

/** The prompt builder's words: "<moods> <tempo feels> track with <instruments> — <textures>". */
export function compileChips(selection: ChipSelection): string {
  // Chips are kept in the order the builder shows them, whatever order they were picked in.
  const picked = (group: ChipGroup) => CHIP_GROUPS[group].filter((chip) => selection[group]?.includes(chip));
  const [moods, tempo, instruments, textures] = [
    picked('mood'),
    picked('tempo'),
    picked('instruments'),
    picked('texture'),
  ];
  if (moods.length + tempo.length + instruments.length + textures.length === 0) return '';
  return [
    moods.join(', '),
    tempo.join(' '),
    'track',
    instruments.length ? `with ${instruments.join(', ')}` : '',
    textures.length ? `— ${textures.join(', ')}` : '',
  ]
    .filter(Boolean)
    .join(' ');
}

export interface GenerationRequest {
  prompt: string;
  kind: 'music' | 'sound-effects';
  duration: number;
  requestId: string;
  provider?: Provider;
  lyrics?: string;
  instrumental?: boolean;
  bpm?: number;
  key?: string;
  genre?: string;
  mood?: string;
  title?: string;
  metadata: Record<string, unknown>;
}

/** The body of a music request; empty fields are left out. */
export function musicRequest(choices: MusicChoices, requestId: string = crypto.randomUUID()): GenerationRequest {
  const { provider, genre, mood, key } = choices;
  const lyrics = provider === 'elevenlabs' ? choices.lyrics?.trim() || undefined : undefined;
  const instrumental = isInstrumental(choices);
  const bpm = positiveBpm(choices.bpm);
  const prompt = choices.prompt.trim();
  const request: GenerationRequest = {
    prompt: composeMusicPrompt(choices),
    provider,
    duration: clampMusicDuration(provider, choices.duration),
    kind: 'music',
    title: prompt.slice(0, TITLE_CHARACTERS),
    requestId,
    metadata: {
      genre: genre ?? '',
      mood: mood ?? '',
      key: key ?? '',
      bpm: bpm ?? 0,
      source: 'generate-page',
      provider,
      hasLyrics: lyrics !== undefined,
      instrumental,
      variation: Boolean(choices.variation),
    },
  };
  if (lyrics) request.lyrics = lyrics;
  if (provider === 'elevenlabs' && instrumental && !lyrics) request.instrumental = true;
  if (bpm !== undefined) request.bpm = bpm;
  if (key) request.key = key;
  if (genre) request.genre = genre;
  if (mood) request.mood = mood;
  return request;
}

/** The body of a sound-effect request: the prompt as typed and a duration of 0.5 to 22 seconds. */
export function soundEffectRequest(
  prompt: string,
  duration: number,
  requestId: string = crypto.randomUUID(),
): GenerationRequest {
  return {
    prompt,
    kind: 'sound-effects',
    duration: clampSoundEffectDuration(duration),
    metadata: { kind: 'sound-effects' },
    requestId,
  };
}
