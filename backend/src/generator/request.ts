import { randomUUID } from 'node:crypto';

/** What the generator is asked for, after checking and clamping the caller's fields. */
export interface GenerationRequest {
  kind: 'music' | 'sound-effects';
  /** The provider the caller chose; the local generator answers for both. */
  provider: 'elevenlabs' | 'stable-audio';
  prompt: string;
  /** Seconds, inside the provider's (or the sound effects') range. */
  duration: number;
  lyrics?: string;
  instrumental: boolean;
  /** Beats per minute when the caller chose one. */
  bpm?: number;
  /** Tonic pitch class and mode when the caller named a key. */
  key?: { tonic: string; mode?: 'major' | 'minor' };
  genre?: string;
  mood?: string;
  title: string;
  requestId: string;
  /** Same seed, same audio. */
  seed: number;
  /** The caller's metadata fields that the generation row keeps. */
  metadata: { source?: string; variation?: boolean };
}

export type RequestCheck = { ok: true; request: GenerationRequest } | { ok: false; error: string; code?: string };

export const MAX_PROMPT_CHARACTERS = 4000;
export const MAX_LYRICS_CHARACTERS = 5000;
const MAX_REQUEST_ID_CHARACTERS = 200;
const MAX_LABEL_CHARACTERS = 60;

/** Seconds each provider makes, and whether it rounds to whole seconds. */
const DURATION_RANGES = {
  elevenlabs: { min: 3, max: 300, whole: false },
  'stable-audio': { min: 1, max: 190, whole: true },
  'sound-effects': { min: 0.5, max: 22, whole: false },
} as const;
const DEFAULT_DURATION = 30;
export const BPM_RANGE = { min: 40, max: 240 } as const;

// Tabs and line breaks belong in prompts and lyrics; other control characters never do.
// eslint-disable-next-line no-control-regex
const CONTROL_CHARACTERS = /[\u0000-\u0008\u000B\u000C\u000E-\u001F\u007F-\u009F]/;
const KEY_TEXT = /^([A-G])\s*([#♯b♭]?)\s*(m|min|minor|maj|major)?$/i;

const SHARP_OF_FLAT: Record<string, string> = { Cb: 'B', Db: 'C#', Eb: 'D#', Fb: 'E', Gb: 'F#', Ab: 'G#', Bb: 'A#' };

/** "A", "a minor", "Bb maj", "F#m" → tonic (sharps only) and mode; undefined for other text. */
export function parseKey(text: string): GenerationRequest['key'] | undefined {
  const match = KEY_TEXT.exec(text.trim());
  if (!match) return undefined;
  const letter = (match[1] as string).toUpperCase();
  const accidental = match[2] === '♯' || match[2] === '#' ? '#' : match[2] ? 'b' : '';
  const named = letter + accidental;
  const tonic =
    accidental === 'b' ? (SHARP_OF_FLAT[named] as string) : named === 'E#' ? 'F' : named === 'B#' ? 'C' : named;
  const word = match[3]?.toLowerCase();
  // "m" alone is minor ("Am"); anything starting "maj" is major.
  const mode = word === undefined ? undefined : word.startsWith('maj') ? 'major' : 'minor';
  return mode ? { tonic, mode } : { tonic };
}

/** The duration the provider makes for the asked one: not a finite number counts as 30, then clamped. */
export function clampDuration(asked: unknown, range: keyof typeof DURATION_RANGES): number {
  const { min, max, whole } = DURATION_RANGES[range];
  const seconds = typeof asked === 'number' && Number.isFinite(asked) ? asked : DEFAULT_DURATION;
  const clamped = Math.min(max, Math.max(min, seconds));
  return whole ? Math.min(max, Math.max(min, Math.round(clamped))) : clamped;
}

/** A 32-bit seed from a text (FNV-1a), so a request id alone picks its audio. */
export function seedOf(text: string): number {
  let hash = 0x811c9dc5;
  for (let i = 0; i < text.length; i++) {
    hash ^= text.charCodeAt(i);
    hash = Math.imul(hash, 0x01000193);
  }
  return hash >>> 0;
}

function optionalLabel(value: unknown): string | undefined {
  if (typeof value !== 'string') return undefined;
  const trimmed = value.trim().slice(0, MAX_LABEL_CHARACTERS);
  return trimmed || undefined;
}

function checkText(value: string, what: 'prompt' | 'lyrics', limit: number): string | undefined {
  const [is, contains] = what === 'lyrics' ? ['are', 'contain'] : ['is', 'contains'];
  if (value.length > limit) return `The ${what} ${is} too long: at most ${limit.toLocaleString('en-US')} characters`;
  if (CONTROL_CHARACTERS.test(value)) return `The ${what} ${contains} control characters`;
  return undefined;
}

/**
 * Checks a request to "elevenlabs-music" and fills what the caller left out. Refusals carry the
 * text the interface shows; durations and tempos outside their ranges are clamped, not refused.
 */
export function readGenerationRequest(body: unknown): RequestCheck {
  if (typeof body !== 'object' || body === null || Array.isArray(body))
    return { ok: false, error: 'The request body must be a JSON object' };
  const fields = body as Record<string, unknown>;
  const refuse = (error: string, code?: string): RequestCheck => ({ ok: false, error, ...(code ? { code } : {}) });

  const kind = fields.kind ?? 'music';
  if (kind !== 'music' && kind !== 'sound-effects')
    return refuse(`Unknown kind "${String(kind)}": use "music" or "sound-effects"`);
  const provider = fields.provider ?? 'elevenlabs';
  if (provider !== 'elevenlabs' && provider !== 'stable-audio')
    return refuse(`Unknown provider "${String(provider)}": use "elevenlabs" or "stable-audio"`);

  const prompt = typeof fields.prompt === 'string' ? fields.prompt.trim() : '';
  if (!prompt) return refuse('Please enter a prompt');
  const promptProblem = checkText(prompt, 'prompt', MAX_PROMPT_CHARACTERS);
  if (promptProblem) return refuse(promptProblem);

  let lyrics: string | undefined;
  if (fields.lyrics !== undefined && fields.lyrics !== null) {
    if (typeof fields.lyrics !== 'string') return refuse('The lyrics must be text');
    lyrics = fields.lyrics.trim() || undefined;
  }
  if (lyrics) {
    if (kind === 'sound-effects' || provider === 'stable-audio')
      return refuse(
        'Lyrics need the ElevenLabs provider: Stable Audio and sound effects have no vocals',
        'lyrics_unsupported',
      );
    const lyricsProblem = checkText(lyrics, 'lyrics', MAX_LYRICS_CHARACTERS);
    if (lyricsProblem) return refuse(lyricsProblem);
  }

  const requestId = fields.requestId ?? randomUUID();
  if (typeof requestId !== 'string' || !requestId.trim() || requestId.length > MAX_REQUEST_ID_CHARACTERS)
    return refuse(`The requestId must be a text of 1 to ${MAX_REQUEST_ID_CHARACTERS} characters`);

  let key: GenerationRequest['key'];
  if (typeof fields.key === 'string' && fields.key.trim()) {
    key = parseKey(fields.key);
    if (!key) return refuse(`Unknown key "${fields.key}": use a note from C to B, optionally with "major" or "minor"`);
  }

  const seed = fields.seed;
  if (seed !== undefined && !(Number.isInteger(seed) && (seed as number) >= 0 && (seed as number) <= 0xffffffff))
    return refuse('The seed must be a whole number from 0 to 4294967295');

  const bpm =
    typeof fields.bpm === 'number' && Number.isFinite(fields.bpm) && fields.bpm > 0
      ? Math.min(BPM_RANGE.max, Math.max(BPM_RANGE.min, fields.bpm))
      : undefined;
  const metadata = typeof fields.metadata === 'object' && fields.metadata !== null ? fields.metadata : {};
  const { source, variation } = metadata as Record<string, unknown>;
  const title = (typeof fields.title === 'string' && fields.title.trim()) || prompt;

  return {
    ok: true,
    request: {
      kind,
      provider,
      prompt,
      duration: clampDuration(fields.duration, kind === 'sound-effects' ? 'sound-effects' : provider),
      ...(lyrics ? { lyrics } : {}),
      instrumental: kind === 'sound-effects' || provider === 'stable-audio' || !lyrics || fields.instrumental === true,
      ...(bpm ? { bpm } : {}),
      ...(key ? { key } : {}),
      ...(optionalLabel(fields.genre) ? { genre: optionalLabel(fields.genre) } : {}),
      ...(optionalLabel(fields.mood) ? { mood: optionalLabel(fields.mood) } : {}),
      title: title.slice(0, MAX_LABEL_CHARACTERS),
      requestId,
      seed: typeof seed === 'number' ? seed : seedOf(requestId),
      metadata: {
        ...(typeof source === 'string' ? { source: source.slice(0, MAX_LABEL_CHARACTERS) } : {}),
        ...(variation === true ? { variation: true } : {}),
      },
    },
  };
}
