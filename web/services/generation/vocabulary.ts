/** The words the Generate page offers: providers with their duration ranges, genres, moods, keys and prompt chips. */

export type Provider = 'elevenlabs' | 'stable-audio';
export type GenerationKind = 'music' | 'sound-effects';

export interface ProviderInfo {
  value: Provider;
  label: string;
  description: string;
  minSeconds: number;
  maxSeconds: number;
  /** Whether durations are rounded to whole seconds. */
  wholeSeconds: boolean;
}

export const PROVIDERS: readonly ProviderInfo[] = [
  {
    value: 'elevenlabs',
    label: 'ElevenLabs',
    description: 'Full songs with vocals, up to 5 min. Not licensed for film, TV, radio or commercial games.',
    minSeconds: 3,
    maxSeconds: 300,
    wholeSeconds: false,
  },
  {
    value: 'stable-audio',
    label: 'Stable Audio',
    description:
      'Instrumentals, loops and sound design, up to 190s. Usable in any media, including film, TV and games.',
    minSeconds: 1,
    maxSeconds: 190,
    wholeSeconds: true,
  },
];

export const DEFAULT_PROVIDER: Provider = 'elevenlabs';
export const PROVIDER_VALUES = PROVIDERS.map((provider) => provider.value);
export const GENERATION_KINDS: readonly GenerationKind[] = ['music', 'sound-effects'];

export const SOUND_EFFECT_SECONDS = { min: 0.5, max: 22 } as const;
/** A duration that is not a number at all counts as this before clamping. */
export const FALLBACK_SECONDS = 30;

export const GENRES = [
  'Electronic',
  'Hip Hop',
  'Rock',
  'Jazz',
  'Classical',
  'Ambient',
  'Pop',
  'R&B',
  'Country',
  'Folk',
  'Orchestral',
  'Synthwave',
  'Lo-Fi',
] as const;
export const MOODS = ['Upbeat', 'Chill', 'Energetic', 'Dark', 'Bright', 'Atmospheric', 'Dreamy', 'Aggressive'] as const;
export const KEYS = ['C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B'] as const;

export const CHIP_GROUPS = {
  instruments: [
    'acoustic guitar',
    'electric guitar',
    'piano',
    'Rhodes',
    'synth pad',
    'analog bass',
    '808 bass',
    'kick drum',
    'snare',
    'hi-hats',
    'strings',
    'brass',
    'choir',
    'flute',
    'saxophone',
    'trumpet',
    'tabla',
    'congas',
    'vinyl crackle',
    'field recording',
  ],
  mood: [
    'dreamy',
    'aggressive',
    'melancholic',
    'uplifting',
    'nostalgic',
    'tense',
    'playful',
    'cinematic',
    'hypnotic',
    'gritty',
    'lush',
    'cold',
  ],
  tempo: ['slow groove', 'mid-tempo', 'driving', 'frantic', 'half-time feel', 'swung', 'four-on-the-floor'],
  texture: [
    'tape saturation',
    'reverb tail',
    'sidechain pump',
    'lo-fi filter',
    'shimmer delay',
    'distortion',
    'pitched-down sample',
    'glitchy edits',
  ],
} as const;

export type ChipGroup = keyof typeof CHIP_GROUPS;

export const CHIP_GROUP_LABELS: Record<ChipGroup, string> = {
  instruments: 'Instruments',
  mood: 'Mood',
  tempo: 'Tempo feel',
  texture: 'Texture',
};
