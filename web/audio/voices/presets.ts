/** The built-in voices: their names, the sound of each (one table), and how they are described. */

export const VOICE_NAMES = [
  'drums',
  'bass',
  'piano',
  'epiano',
  'organ',
  'accordion',
  'keys',
  'guitar',
  'pluck',
  'strings',
  'brass',
  'flute',
  'bell',
  'pad',
  'lead',
] as const;

export type VoiceName = (typeof VOICE_NAMES)[number];
export type TonalVoice = Exclude<VoiceName, 'drums'>;

export function isVoiceName(name: unknown): name is VoiceName {
  return typeof name === 'string' && (VOICE_NAMES as readonly string[]).includes(name);
}

interface Envelope {
  attack: number;
  decay: number;
  /** Fraction of the peak held while the note lasts. */
  sustain: number;
  release: number;
  /** Peak gain factor. */
  level: number;
  /** A struck voice decays on its own, ringing at least `minRing` seconds. */
  struck?: { minRing: number };
}

/** A periodic change: `depth` in cents (vibrato) or as a fraction (tremolo), easing in over `delay`. */
interface Lfo {
  rate: number;
  depth: number;
  delay: number;
}

/** The cutoff rises to `amount` × its base over `attack` and falls back over `decay`. */
interface FilterEnvelope {
  amount: number;
  attack: number;
  decay: number;
}

/** A lowpass at `cutoff` + note frequency × `track`. */
interface Filter {
  cutoff: number;
  track: number;
  resonance?: number;
  envelope?: FilterEnvelope;
}

/** A noise burst on the attack: hammer, key click or chiff. */
export interface Burst {
  level: number;
  decay: number;
  frequency: number;
  type: BiquadFilterType;
  q?: number;
}

export type VoiceSound =
  | {
      engine: 'subtractive';
      osc1: OscillatorType;
      osc2: OscillatorType;
      detune: number;
      unison?: number;
      filter: Filter;
      sub?: boolean;
      vibrato?: Lfo;
      tremolo?: Lfo;
    }
  | { engine: 'fm'; ratio: number; index: number; indexDecay: number; vibrato?: Lfo }
  | {
      engine: 'additive';
      partials: readonly (readonly [harmonic: number, amplitude: number])[];
      octaveDown?: number;
      detune?: number;
      filter?: Filter;
      strike?: Burst;
      vibrato?: Lfo;
    }
  | { engine: 'pluck'; damping: number; feedback: number; pick: number; ring: number; bodyCutoff: number };

export type VoicePreset = VoiceSound & { envelope: Envelope };

const env = (attack: number, decay: number, sustain: number, release: number, level: number, minRing?: number) => ({
  attack,
  decay,
  sustain,
  release,
  level,
  ...(minRing !== undefined && { struck: { minRing } }),
});

export const VOICE_PRESETS: Readonly<Record<TonalVoice, VoicePreset>> = {
  bass: {
    engine: 'subtractive',
    osc1: 'sawtooth',
    osc2: 'square',
    detune: 6,
    filter: { cutoff: 260, track: 2.2 },
    sub: true,
    envelope: env(0.006, 0.12, 0.75, 0.1, 0.42),
  },
  keys: {
    engine: 'subtractive',
    osc1: 'sawtooth',
    osc2: 'sawtooth',
    detune: 9,
    filter: { cutoff: 900, track: 3.5 },
    envelope: env(0.012, 0.35, 0.55, 0.36, 0.26),
  },
  lead: {
    engine: 'subtractive',
    osc1: 'sawtooth',
    osc2: 'square',
    detune: 12,
    filter: { cutoff: 1400, track: 4.5 },
    envelope: env(0.01, 0.2, 0.68, 0.22, 0.3),
  },
  piano: {
    engine: 'additive',
    partials: [
      [1, 1],
      [2, 0.5],
      [3, 0.28],
      [4, 0.16],
      [5, 0.09],
      [6, 0.05],
      [8, 0.03],
      [11, 0.015],
    ],
    detune: 3.5,
    filter: { cutoff: 320, track: 6, envelope: { amount: 3.2, attack: 0.004, decay: 1.1 } },
    strike: { level: 0.5, decay: 0.035, frequency: 2600, type: 'bandpass' },
    envelope: env(0.002, 3.4, 0, 0.22, 0.3, 0.55),
  },
  epiano: { engine: 'fm', ratio: 3, index: 3.4, indexDecay: 0.32, envelope: env(0.003, 2.4, 0, 0.28, 0.38, 0.5) },
  organ: {
    engine: 'additive',
    partials: [
      [1, 0.7],
      [2, 1],
      [3, 0.55],
      [4, 0.75],
      [6, 0.2],
      [8, 0.35],
      [16, 0.18],
    ],
    octaveDown: 1,
    strike: { level: 0.16, decay: 0.012, frequency: 5200, type: 'highpass' },
    envelope: env(0.008, 0.05, 0.97, 0.06, 0.34),
  },
  accordion: {
    engine: 'subtractive',
    osc1: 'sawtooth',
    osc2: 'square',
    detune: 12,
    unison: 1,
    filter: { cutoff: 650, track: 2.4, resonance: 2.4 },
    tremolo: { rate: 2.6, depth: 0.14, delay: 0.3 },
    envelope: env(0.03, 0.12, 0.88, 0.09, 0.22),
  },
  guitar: {
    engine: 'pluck',
    damping: 0.36,
    feedback: 0.992,
    pick: 0.55,
    ring: 1.9,
    bodyCutoff: 3600,
    envelope: env(0.001, 1.9, 0, 0.16, 0.42, 0.45),
  },
  pluck: {
    engine: 'pluck',
    damping: 0.2,
    feedback: 0.976,
    pick: 0.85,
    ring: 0.75,
    bodyCutoff: 6500,
    envelope: env(0.001, 0.75, 0, 0.08, 0.38, 0.22),
  },
  strings: {
    engine: 'subtractive',
    osc1: 'sawtooth',
    osc2: 'sawtooth',
    detune: 14,
    unison: 1,
    filter: { cutoff: 480, track: 3, resonance: 0.7, envelope: { amount: 1.9, attack: 0.28, decay: 0.9 } },
    vibrato: { rate: 5.2, depth: 9, delay: 0.45 },
    envelope: env(0.16, 0.5, 0.85, 0.55, 0.2),
  },
  brass: {
    engine: 'subtractive',
    osc1: 'sawtooth',
    osc2: 'sawtooth',
    detune: 7,
    filter: { cutoff: 190, track: 1.5, resonance: 5.5, envelope: { amount: 6.5, attack: 0.06, decay: 0.34 } },
    vibrato: { rate: 5.6, depth: 6, delay: 0.6 },
    envelope: env(0.045, 0.3, 0.8, 0.2, 0.26),
  },
  flute: {
    engine: 'additive',
    partials: [
      [1, 1],
      [2, 0.12],
      [3, 0.06],
      [4, 0.02],
    ],
    filter: { cutoff: 900, track: 4 },
    strike: { level: 0.3, decay: 0.09, frequency: 3200, type: 'bandpass' },
    vibrato: { rate: 5, depth: 11, delay: 0.35 },
    envelope: env(0.07, 0.2, 0.9, 0.18, 0.36),
  },
  bell: { engine: 'fm', ratio: 3.5, index: 5.5, indexDecay: 1.1, envelope: env(0.002, 3.2, 0, 0.5, 0.3, 1.2) },
  pad: {
    engine: 'subtractive',
    osc1: 'sawtooth',
    osc2: 'triangle',
    detune: 26,
    unison: 2,
    filter: { cutoff: 340, track: 1.6, resonance: 0.6, envelope: { amount: 3, attack: 1.3, decay: 2.2 } },
    vibrato: { rate: 0.6, depth: 7, delay: 1.2 },
    envelope: env(0.75, 1.4, 0.8, 2.2, 0.17),
  },
};

/** A tonal voice's preset; a name not in the table plays "keys". */
export function voicePreset(name: string): VoicePreset {
  return Object.hasOwn(VOICE_PRESETS, name) ? VOICE_PRESETS[name as TonalVoice] : VOICE_PRESETS.keys;
}

export interface VoiceDescription {
  label: string;
  family: 'percussion' | 'bass' | 'keys' | 'synth' | 'plucked' | 'orchestral';
  character: string;
}

/** How each voice is shown when choosing a track's voice, and described to the assistant. */
export const VOICE_CATALOGUE: Readonly<Record<VoiceName, VoiceDescription>> = {
  drums: {
    label: 'Drum Kit',
    family: 'percussion',
    character: 'General MIDI drum kit — kick, snare, hats, toms, claps and cymbals on the standard note numbers.',
  },
  bass: {
    label: 'Bass',
    family: 'bass',
    character: 'Synth bass with an octave-down sub underneath. Round and heavy; the default for anything low.',
  },
  piano: {
    label: 'Piano',
    family: 'keys',
    character:
      'Acoustic piano. Struck and slightly inharmonic, with a hammer transient and a bright attack that darkens as it rings.',
  },
  epiano: {
    label: 'Electric Piano',
    family: 'keys',
    character:
      'Rhodes-style electric piano — a bell-like tine on the attack over a mellow body. Good for warm comping.',
  },
  organ: {
    label: 'Organ',
    family: 'keys',
    character:
      'Tonewheel organ with a drawbar registration and a key click. Holds dead flat for as long as the note lasts.',
  },
  accordion: {
    label: 'Accordion',
    family: 'keys',
    character:
      'Musette accordion — three detuned free reeds shimmering against each other, a quick bellows attack and a slow swell in level. Folk, tango, waltz and chanson.',
  },
  keys: {
    label: 'Synth Keys',
    family: 'synth',
    character:
      'Bright detuned polysynth. The general-purpose keyboard voice, and what an unrecognised part falls back to.',
  },
  guitar: {
    label: 'Guitar',
    family: 'plucked',
    character: 'Plucked steel string, physically modelled. Bright pick attack that rings and dies on its own.',
  },
  pluck: {
    label: 'Pluck',
    family: 'plucked',
    character: 'Short bright plucked synth. Percussive and dry — for arpeggios, stabs and rhythmic figures.',
  },
  strings: {
    label: 'Strings',
    family: 'orchestral',
    character:
      'Bowed string ensemble. Slow attack, wide detune and vibrato that eases in rather than starting at full depth.',
  },
  brass: {
    label: 'Brass',
    family: 'orchestral',
    character: 'Brass section. Hard filter sweep on the attack and a strong bore resonance underneath.',
  },
  flute: {
    label: 'Flute',
    family: 'orchestral',
    character: 'Breathy woodwind — close to a pure tone, with a chiff on the attack and a gentle vibrato.',
  },
  bell: {
    label: 'Bell',
    family: 'orchestral',
    character: 'Inharmonic FM bell or mallet. Metallic strike with a long ring; cuts through a dense mix.',
  },
  pad: {
    label: 'Pad',
    family: 'synth',
    character: 'Slow wide synth pad. Very long attack and release — a sustained bed, not a rhythmic part.',
  },
  lead: {
    label: 'Lead',
    family: 'synth',
    character: 'Cutting synth lead. Detuned saw and square, bright and forward — sits on top of an arrangement.',
  },
};
