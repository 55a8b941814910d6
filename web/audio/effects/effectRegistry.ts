// The vocabulary of effect inserts: every built-in type with its label, group, icon, the defaults a new
// insert starts with and the editor's control for each parameter. Ranges and defaults not written here
// come from the builders' own table (effectParams.ts), so the editor and the sound read the same numbers.
import { EFFECT_PARAMS, REVERB_RANGES, type EffectType } from './effectParams.ts';
import type { ParamTable, Range } from './params.ts';

export type { EffectType } from './effectParams.ts';

export type EffectCategory = 'eq' | 'dynamics' | 'time' | 'modulation' | 'distortion' | 'repair' | 'utility' | 'meter';

/** The editor's groups, in the order it shows them, with their titles. */
export const EFFECT_CATEGORIES: readonly { id: EffectCategory; title: string }[] = [
  { id: 'eq', title: 'EQ & Filter' },
  { id: 'dynamics', title: 'Dynamics' },
  { id: 'time', title: 'Reverb & Delay' },
  { id: 'modulation', title: 'Modulation' },
  { id: 'distortion', title: 'Distortion' },
  { id: 'repair', title: 'Repair' },
  { id: 'utility', title: 'Utility' },
  { id: 'meter', title: 'Metering' },
];

/** What an effect's picture shows; the interface draws each with its own icon. */
export type EffectIcon =
  | 'reverb'
  | 'delay'
  | 'eq'
  | 'filter'
  | 'compressor'
  | 'gate'
  | 'modulation'
  | 'distortion'
  | 'repair'
  | 'pitch'
  | 'utility'
  | 'stereo'
  | 'spectrum'
  | 'phase'
  | 'tuner';

/** How a value is written: frequencies as Hz or kHz, ratios with one decimal and ":1". */
export type ValueForm = 'frequency' | 'ratio';

/** A control over a continuous range. */
export interface RangeControl {
  kind: 'range';
  name: string;
  label: string;
  min: number;
  max: number;
  step: number;
  unit?: string;
  form?: ValueForm;
}

/**
 * An on/off control (on when the value is at least 0.5); `states` are its texts when off and on. It stores
 * 0 and 1, or 0 and the project's tempo when `storesTempo` (a tempo-synced delay reads its time in beats).
 */
export interface ToggleControl {
  kind: 'toggle';
  name: string;
  label: string;
  states?: readonly [off: string, on: string];
  storesTempo?: boolean;
}

/** A choice among named modes stored as their index. */
export interface ModeControl {
  kind: 'modes';
  name: string;
  label: string;
  options: readonly string[];
}

export type EffectControl = RangeControl | ToggleControl | ModeControl;

/** A panel an insert card shows beside (or instead of) its controls. */
export type EffectPanel = 'sidechain' | 'dynamic-bands' | 'spectrum' | 'phase' | 'tuner';

export interface EffectDefinition {
  label: string;
  category: EffectCategory;
  icon: EffectIcon;
  /** Parameter name → the value a new insert starts with. */
  defaults: Readonly<Record<string, number>>;
  /** Parameter name → a one-line description of its values, for the assistant's effect listing. */
  enums?: Readonly<Record<string, string>>;
  /** The editor's controls in display order; parameters without one are kept at their value. */
  controls: readonly EffectControl[];
  panel?: EffectPanel;
}

// ─── How the table below is written ─────────────────────────────────────────────────────────────

interface RangeSpec {
  /** Only where it differs from the builder's default, or where the builder does not read the name. */
  default?: number;
  /** Only where narrower than the builder's clamp range (or where the builder does not read the name). */
  min?: number;
  max?: number;
  /** 0.01 unless given. */
  step?: number;
  unit?: string;
  form?: ValueForm;
  label?: string;
}

type ParamSpec =
  | ({ kind?: 'range' } & RangeSpec)
  | { kind: 'toggle'; default?: number; label?: string; states?: readonly [string, string]; storesTempo?: boolean }
  | { kind: 'modes'; default?: number; label?: string; options: readonly string[] }
  /** Stored with the insert but not shown. */
  | { kind: 'fixed'; default?: number };

interface TypeEntry {
  label: string;
  category: EffectCategory;
  icon: EffectIcon;
  params: Readonly<Record<string, ParamSpec>>;
  enums?: Readonly<Record<string, string>>;
  panel?: EffectPanel;
}

const toggle = (states?: readonly [string, string], label?: string): ParamSpec => ({ kind: 'toggle', states, label });
const modes = (...options: string[]): ParamSpec => ({ kind: 'modes', options });
const fixed = (value?: number): ParamSpec => ({ kind: 'fixed', default: value });
const seconds = (step: number, rest: RangeSpec = {}): RangeSpec => ({ step, unit: 's', ...rest });
const hertz = (step: number, rest: RangeSpec = {}): RangeSpec => ({ step, unit: 'Hz', ...rest });
const decibels = (step: number, rest: RangeSpec = {}): RangeSpec => ({ step, unit: 'dB', ...rest });
const ratio = (step: number, rest: RangeSpec = {}): RangeSpec => ({ step, form: 'ratio', ...rest });
const frequency = (step: number, rest: RangeSpec = {}): RangeSpec => ({ step, form: 'frequency', ...rest });
const unitRange: RangeSpec = {};

const REVERB_CONTROLS = {
  type: modes('Room', 'Hall', 'Plate', 'Spring'),
  size: unitRange,
  decay: seconds(0.1),
  predelay: seconds(0.001),
  diffusion: unitRange,
  early: unitRange,
  damping: unitRange,
  lowCut: hertz(1),
  highCut: hertz(100),
  modDepth: unitRange,
  modRate: hertz(0.01),
  width: unitRange,
  wet: { max: 1 },
  dry: { max: 1 },
  freeze: toggle(['Freeze', 'Frozen']),
} satisfies Record<string, ParamSpec>;

const REVERB_ENUMS = {
  type: '0 room, 1 hall, 2 plate, 3 spring',
  size: '0-1 normalised space size, not seconds. Projects saved before the FDN engine store this as `roomSize` in seconds (0.05-5) and are rescaled on load.',
  decay:
    'RT60 in seconds — how long until the tail is 60 dB down. Damping shortens the audible tail below this, as absorption does in a real room, so treat it as the mid-band decay rather than an exact stopwatch value',
  damping: '0 bright/no absorption, 1 very dark. High frequencies die faster than mids, as in a real room',
  predelay: 'seconds, 0-0.5 — 20 ms is 0.02, not 20',
  diffusion: '0 discrete echoes, 1 fully smeared. Lower it for slapback, raise it for vocals',
  lowCut: 'Hz, inside the feedback loop — stops low end accumulating in the tail',
  highCut: 'Hz, on the output',
  width: '0 mono tail, 1 as generated, 2 exaggerated',
  early: 'level of the early-reflection cluster relative to the late tail',
  freeze: '0 off, 1 hold the tail forever (feedback to unity, input muted)',
};

const convolutionDefault = (name: keyof typeof REVERB_CONTROLS, value: number): ParamSpec => ({
  ...REVERB_CONTROLS[name],
  default: value,
});

const GRAPHIC_BANDS = ['31', '63', '125', '250', '500', '1k', '2k', '4k', '8k', '16k'];

const KEYS = ['C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B'];

/** Every built-in type, in registry order. */
const TYPES = {
  reverb: { label: 'Reverb', category: 'time', icon: 'reverb', params: REVERB_CONTROLS, enums: REVERB_ENUMS },
  'convolution-reverb': {
    label: 'Large Hall',
    category: 'time',
    icon: 'reverb',
    params: {
      ...REVERB_CONTROLS,
      size: convolutionDefault('size', 0.8),
      decay: convolutionDefault('decay', 3.5),
      damping: convolutionDefault('damping', 0.35),
      diffusion: convolutionDefault('diffusion', 0.85),
      predelay: convolutionDefault('predelay', 0.03),
      lowCut: convolutionDefault('lowCut', 100),
      highCut: convolutionDefault('highCut', 10000),
      width: convolutionDefault('width', 1.2),
      early: convolutionDefault('early', 0.45),
    },
    enums: {
      size: 'same 0-1 scale as reverb. This device is the reverb engine defaulted to a big diffuse hall — it used to hardcode its size and ignore this control entirely',
      type: '0 room, 1 hall, 2 plate, 3 spring — same characters as reverb',
      freeze: '0 off, 1 hold the tail forever. Ignored by the convolver fallback, which cannot freeze',
    },
  },
  delay: {
    label: 'Delay',
    category: 'time',
    icon: 'delay',
    params: {
      time: seconds(0.01, { max: 2 }),
      feedback: unitRange,
      wet: unitRange,
      pingPong: toggle(['Mono', 'Ping Pong']),
      syncBpm: { kind: 'toggle', label: 'BPM Sync', states: ['Free', 'BPM Sync'], storesTempo: true },
    },
    enums: {
      pingPong: '0 off, 1 alternate taps left/right',
      syncBpm:
        '0 free-running (time is seconds); set to the project BPM to sync, and time becomes a note division in beats (0.5 eighth, 0.75 dotted eighth, 1 quarter)',
    },
  },
  'multitap-delay': {
    label: 'Multitap Delay',
    category: 'time',
    icon: 'delay',
    params: {
      time: seconds(0.01, { min: 0.01 }),
      taps: { step: 1 },
      falloff: unitRange,
      feedback: unitRange,
      damping: hertz(100),
      mix: unitRange,
    },
  },
  'gated-reverb': {
    label: 'Gated Reverb',
    category: 'time',
    icon: 'reverb',
    params: {
      size: seconds(0.1, { label: 'Room Size' }),
      decay: seconds(0.1),
      hold: seconds(0.01),
      mix: unitRange,
    },
    enums: {
      size: 'seconds — how big the room was before the gate cut it off',
      hold: 'seconds the tail is allowed to sound before it stops dead',
    },
  },
  'shimmer-reverb': {
    label: 'Shimmer Reverb',
    category: 'time',
    icon: 'reverb',
    params: {
      size: { default: 3, min: 0.5, max: 5, step: 0.1 },
      decay: seconds(0.1, { default: 2.5, min: 0.5, max: 8 }),
      shimmer: unitRange,
      mix: unitRange,
    },
    enums: {
      size: 'seconds (legacy scale, rescaled internally)',
      shimmer: 'octave-up feedback, capped at 0.6 — above that the loop runs away',
    },
  },
  'beat-repeat': {
    label: 'Beat Repeat',
    category: 'time',
    icon: 'delay',
    params: { active: toggle(['Off', 'Repeating']), sliceMs: { step: 5, unit: 'ms' }, mix: unitRange },
    enums: { active: '0 pass through, 1 hold and stutter the last sliceMs' },
  },
  eq: {
    label: 'EQ',
    category: 'eq',
    icon: 'eq',
    params: {
      frequency: frequency(1),
      gain: decibels(0.1, { min: -24, max: 24 }),
      q: { min: 0.1, max: 18, step: 0.1 },
    },
  },
  filter: {
    label: 'Filter',
    category: 'eq',
    icon: 'filter',
    params: { frequency: frequency(1), resonance: { min: 0.1, max: 20, step: 0.1 }, type: fixed() },
    enums: { type: '0 lowpass, 1 highpass, 2 bandpass, 3 notch' },
  },
  'dynamic-eq': { label: 'Dynamic EQ', category: 'eq', icon: 'eq', params: { mix: unitRange }, panel: 'dynamic-bands' },
  'auto-filter': {
    label: 'Auto-Filter',
    category: 'eq',
    icon: 'filter',
    params: {
      type: modes('Low', 'High', 'Band'),
      frequency: hertz(10),
      resonance: { min: 0.1, step: 0.1 },
      rate: hertz(0.1),
      depth: unitRange,
    },
    enums: { type: '0 lowpass, 1 highpass, 2 bandpass' },
  },
  'tilt-eq': {
    label: 'Tilt EQ',
    category: 'eq',
    icon: 'eq',
    params: { tilt: decibels(0.1), frequency: hertz(10, { label: 'Pivot' }) },
  },
  'graphic-eq': {
    label: 'Graphic EQ',
    category: 'eq',
    icon: 'eq',
    params: Object.fromEntries(GRAPHIC_BANDS.map((label, i) => [`band${i}`, decibels(0.5, { label })])),
  },
  compressor: {
    label: 'Compressor',
    category: 'dynamics',
    icon: 'compressor',
    params: {
      threshold: decibels(1, { default: -20, min: -60 }),
      ratio: ratio(0.1, { default: 4 }),
      attack: seconds(0.001, { default: 0.01, max: 0.5 }),
      // The browser's compressor holds release to at most 1 s.
      release: seconds(0.01, { default: 0.1, min: 0.01 }),
      knee: decibels(1, { default: 2, max: 30 }),
      makeupGain: decibels(0.5, { min: 0 }),
    },
    panel: 'sidechain',
  },
  limiter: {
    label: 'Limiter',
    category: 'dynamics',
    icon: 'compressor',
    params: {
      threshold: decibels(0.1, { min: -30 }),
      release: seconds(0.01, { min: 0.01 }),
      ceiling: decibels(0.1, { min: -6 }),
    },
  },
  'noise-gate': {
    label: 'Noise Gate',
    category: 'dynamics',
    icon: 'gate',
    params: {
      threshold: decibels(1, { min: -80 }),
      attack: seconds(0.001, { min: 0, max: 0.1 }),
      hold: seconds(0.01, { max: 0.5 }),
      release: seconds(0.01, { min: 0.01, max: 1 }),
      range: decibels(1, { min: -80 }),
    },
  },
  'de-esser': {
    label: 'De-Esser',
    category: 'dynamics',
    icon: 'compressor',
    params: { frequency: hertz(100), threshold: decibels(1), amount: ratio(0.5) },
  },
  'multiband-compressor': {
    label: 'Multiband Comp',
    category: 'dynamics',
    icon: 'compressor',
    params: {
      lowCrossover: hertz(10),
      highCrossover: hertz(100, { min: 500 }),
      lowThreshold: decibels(1),
      midThreshold: decibels(1),
      highThreshold: decibels(1),
      lowRatio: ratio(0.5),
      midRatio: ratio(0.5),
      highRatio: ratio(0.5),
      makeupGain: decibels(0.5),
    },
  },
  'transient-shaper': {
    label: 'Transient Shaper',
    category: 'dynamics',
    icon: 'compressor',
    params: { attack: unitRange, sustain: unitRange },
  },
  expander: {
    label: 'Expander',
    category: 'dynamics',
    icon: 'gate',
    params: { threshold: decibels(1), ratio: ratio(0.1), attack: seconds(0.001), release: seconds(0.01) },
  },
  'glue-compressor': {
    label: 'Glue Compressor',
    category: 'dynamics',
    icon: 'compressor',
    params: {
      threshold: decibels(1),
      ratio: ratio(0.5),
      attack: seconds(0.001),
      release: seconds(0.01),
      knee: fixed(),
      makeupGain: decibels(0.5),
    },
  },
  'opto-compressor': {
    label: 'Opto Compressor',
    category: 'dynamics',
    icon: 'compressor',
    params: { threshold: decibels(1), amount: { step: 0.1 }, makeupGain: decibels(0.5) },
  },
  chorus: {
    label: 'Chorus',
    category: 'modulation',
    icon: 'modulation',
    params: {
      rate: hertz(0.1, { min: 0.1, max: 10 }),
      depth: { step: 0.001 },
      delay: seconds(0.001, { min: 0.001 }),
      feedback: { default: 0.1, max: 0.9 },
      wet: { label: 'Mix' },
    },
  },
  phaser: {
    label: 'Phaser',
    category: 'modulation',
    icon: 'modulation',
    params: {
      rate: hertz(0.05, { min: 0.05, max: 5 }),
      depth: unitRange,
      stages: { step: 2 },
      feedback: unitRange,
      wet: unitRange,
    },
  },
  flanger: {
    label: 'Flanger',
    category: 'modulation',
    icon: 'modulation',
    params: {
      rate: hertz(0.05, { default: 0.3, min: 0.05, max: 5 }),
      depth: { step: 0.001 },
      delay: seconds(0.001, { default: 0.003, min: 0.001 }),
      feedback: { default: 0.5 },
      wet: unitRange,
    },
  },
  tremolo: {
    label: 'Tremolo',
    category: 'modulation',
    icon: 'modulation',
    params: { rate: hertz(0.1), depth: unitRange, shape: toggle(['Sine', 'Square']) },
    enums: { shape: '0 sine, 1 square' },
  },
  'auto-pan': {
    label: 'Auto-Pan',
    category: 'modulation',
    icon: 'stereo',
    params: { rate: hertz(0.1), depth: unitRange, shape: toggle(['Sine', 'Triangle']) },
    enums: { shape: '0 sine, 1 triangle' },
  },
  'ring-mod': {
    label: 'Ring Modulator',
    category: 'modulation',
    icon: 'modulation',
    params: { frequency: hertz(1), mix: unitRange },
  },
  vibrato: {
    label: 'Vibrato',
    category: 'modulation',
    icon: 'modulation',
    params: { rate: hertz(0.1), depth: { step: 0.0001 } },
  },
  doubler: {
    label: 'Doubler',
    category: 'modulation',
    icon: 'stereo',
    params: { delay: seconds(0.001), spread: unitRange, amount: unitRange },
  },
  'trance-gate': {
    label: 'Trance Gate',
    category: 'modulation',
    icon: 'gate',
    params: { rate: hertz(0.1), depth: unitRange },
  },
  'tape-wobble': {
    label: 'Tape Wobble',
    category: 'modulation',
    icon: 'modulation',
    params: {
      wow: { step: 0.0001 },
      wowRate: hertz(0.05),
      flutter: { step: 0.0001 },
      flutterRate: hertz(0.5),
      tone: hertz(100),
    },
  },
  'frequency-shifter': {
    label: 'Frequency Shifter',
    category: 'modulation',
    icon: 'modulation',
    params: { shift: hertz(1), mix: unitRange },
  },
  distortion: {
    label: 'Distortion',
    category: 'distortion',
    icon: 'distortion',
    params: {
      mode: modes('Soft Clip', 'Hard Clip', 'Fuzz', 'Foldback'),
      drive: { step: 1 },
      tone: unitRange,
      output: { max: 1 },
    },
    enums: { mode: '0 soft saturation, 1 hard clip, 2 fuzz (asymmetric), 3 foldback' },
  },
  bitcrusher: {
    label: 'Bitcrusher',
    category: 'distortion',
    icon: 'distortion',
    params: { bits: { step: 1, unit: 'bit' }, normFreq: { label: 'Sample Rate' } },
  },
  saturation: {
    label: 'Saturation',
    category: 'distortion',
    icon: 'distortion',
    params: { mode: modes('Tape', 'Tube'), drive: { step: 0.1 }, mix: unitRange },
    enums: { mode: '0 tape, 1 tube' },
  },
  'amp-sim': {
    label: 'Amp Sim',
    category: 'distortion',
    icon: 'distortion',
    params: {
      gain: { step: 0.1 },
      bass: decibels(0.5),
      mid: decibels(0.5),
      treble: decibels(0.5),
      presence: unitRange,
      level: decibels(0.5),
    },
  },
  'noise-removal': {
    label: 'Noise Removal',
    category: 'repair',
    icon: 'repair',
    params: {
      // The reduction saturates at 24 dB: a longer travel would only add dead positions.
      noiseReduction: decibels(0.5, { max: 0, label: 'Reduction' }),
      highPassFilter: hertz(1, { max: 500 }),
      humFrequency: hertz(10, { min: 50, max: 60 }),
      deHum: toggle(undefined, 'De-Hum'),
      deClick: toggle(undefined, 'De-Click'),
    },
    enums: {
      deHum: '0 off, 1 notch out humFrequency (set it to 50 or 60 to match the mains)',
      deClick: '0 off, 1 on',
    },
  },
  'vocal-tuning': {
    label: 'Vocal Tuning',
    category: 'repair',
    icon: 'pitch',
    params: {
      key: { kind: 'modes', options: KEYS },
      scale: modes('Chromatic', 'Major', 'Minor', 'Maj Penta', 'Min Penta'),
      pitchCorrection: { label: 'Correction' },
      retune: { label: 'Retune Speed' },
      semitones: { min: -12, max: 12, step: 1, unit: 'st' },
    },
    enums: {
      key: 'target key root 0-11: 0 C, 1 C#, 2 D, 3 D#, 4 E, 5 F, 6 F#, 7 G, 8 G#, 9 A, 10 A#, 11 B',
      scale: '0 chromatic (nearest semitone), 1 major, 2 natural minor, 3 major pentatonic, 4 minor pentatonic',
      pitchCorrection: 'correction strength 0-1 (1 = fully snapped to the scale)',
      retune: 'retune speed 0-1 (1 = instant/robotic, 0.5 natural, 0 slow ~400ms glide)',
    },
  },
  'pitch-shift': {
    label: 'Pitch Shift',
    category: 'utility',
    icon: 'pitch',
    params: { semitones: { step: 1, unit: 'st' } },
  },
  utility: {
    label: 'Utility',
    category: 'utility',
    icon: 'utility',
    params: { gain: decibels(0.1), phaseInvert: toggle(undefined, 'ø Invert'), mono: toggle(undefined, 'Mono') },
    enums: { phaseInvert: '0 normal, 1 flip polarity', mono: '0 stereo, 1 sum to mono' },
  },
  'mono-maker': {
    label: 'Mono Maker',
    category: 'utility',
    icon: 'stereo',
    params: { frequency: hertz(5) },
  },
  'mid-side': {
    label: 'Mid/Side',
    category: 'utility',
    icon: 'stereo',
    params: { midGain: unitRange, sideGain: unitRange },
  },
  'stereo-imager': {
    label: 'Stereo Imager',
    category: 'utility',
    icon: 'stereo',
    params: {
      lowCrossover: hertz(10),
      highCrossover: hertz(100, { min: 500 }),
      lowWidth: unitRange,
      midWidth: unitRange,
      highWidth: unitRange,
    },
  },
  'spectrum-analyzer': {
    label: 'Spectrum',
    category: 'meter',
    icon: 'spectrum',
    params: { fftSize: fixed(), smoothing: unitRange, minDb: fixed(), maxDb: fixed() },
    panel: 'spectrum',
  },
  'phase-meter': {
    label: 'Phase Meter',
    category: 'meter',
    icon: 'phase',
    // Read by the meter panel only, as its needle's ballistics.
    params: { smoothing: { default: 0.2, min: 0, max: 0.95, label: 'Ballistics' } },
    panel: 'phase',
  },
  tuner: {
    label: 'Tuner',
    category: 'meter',
    icon: 'tuner',
    // Read by the tuner panel only, as its reference pitch.
    params: { a4: hertz(0.5, { default: 440, min: 415, max: 445, label: 'A4 Ref' }) },
    panel: 'tuner',
  },
} as const satisfies Record<EffectType, TypeEntry>;

/**
 * The ranges a built node clamps each parameter to: the type's own table, and the reverb engine's for
 * the types built on it.
 */
const ENGINE_RANGES: Partial<Record<EffectType, ParamTable>> = {
  reverb: REVERB_RANGES,
  'convolution-reverb': REVERB_RANGES,
  // Shimmer hands its size to the engine in seconds, on a scale of its own; only its decay is the engine's.
  'shimmer-reverb': { decay: REVERB_RANGES.decay },
};

/** The builder's default and clamp range of a parameter, or nothing when the builder does not read it. */
export function builderRange(type: EffectType, name: string): Range | undefined {
  const own = EFFECT_PARAMS[type] as ParamTable;
  return Object.hasOwn(own, name) ? own[name] : ENGINE_RANGES[type]?.[name];
}

/** "makeupGain" → "Makeup Gain". */
const labelFor = (name: string) => name.replace(/([a-z])([A-Z0-9])/g, '$1 $2').replace(/^./, (c) => c.toUpperCase());

function define(type: EffectType, entry: TypeEntry): EffectDefinition {
  const defaults: Record<string, number> = {};
  const controls: EffectControl[] = [];
  for (const [name, param] of Object.entries(entry.params)) {
    const range = builderRange(type, name);
    const value = param.default ?? range?.[0];
    if (value === undefined) throw new Error(`${type}.${name} has no default`);
    defaults[name] = value;
    if (param.kind === 'fixed') continue;
    const label = param.label ?? labelFor(name);
    if (param.kind === 'toggle')
      controls.push({ kind: 'toggle', name, label, states: param.states, storesTempo: param.storesTempo });
    else if (param.kind === 'modes') controls.push({ kind: 'modes', name, label, options: param.options });
    else {
      const min = param.min ?? range?.[1];
      const max = param.max ?? range?.[2];
      if (min === undefined || max === undefined) throw new Error(`${type}.${name} has no range`);
      controls.push({
        kind: 'range',
        name,
        label,
        min,
        max,
        step: param.step ?? 0.01,
        unit: param.unit,
        form: param.form,
      });
    }
  }
  return {
    label: entry.label,
    category: entry.category,
    icon: entry.icon,
    defaults,
    ...(entry.enums && { enums: entry.enums }),
    controls,
    ...(entry.panel && { panel: entry.panel }),
  };
}

export const EFFECT_REGISTRY: Readonly<Record<EffectType, EffectDefinition>> = Object.fromEntries(
  (Object.entries(TYPES) as [EffectType, TypeEntry][]).map(([type, entry]) => [type, define(type, entry)]),
) as Record<EffectType, EffectDefinition>;

// ─── Queries ────────────────────────────────────────────────────────────────────────────────────

const TYPE_LIST = Object.keys(TYPES) as EffectType[];

/** Every built-in type, in registry order. */
export function effectTypes(): readonly EffectType[] {
  return TYPE_LIST;
}

/** The categories in the order they first appear in the registry. */
export function effectCategories(): EffectCategory[] {
  return [...new Set(TYPE_LIST.map((type) => EFFECT_REGISTRY[type].category))];
}

/** An own-property test, so inherited names such as "toString" are never types. */
export function isEffectType(type: string): type is EffectType {
  return Object.hasOwn(EFFECT_REGISTRY, type);
}

export function effectDefinition(type: string): EffectDefinition | undefined {
  return isEffectType(type) ? EFFECT_REGISTRY[type] : undefined;
}

/** A fresh copy of a type's defaults; an unknown type has none. */
export function effectDefaults(type: string): Record<string, number> {
  return { ...effectDefinition(type)?.defaults };
}

/** The editor's groups in their order, each with its types by label in locale order. */
export function effectGroups(): { category: EffectCategory; title: string; types: EffectType[] }[] {
  return EFFECT_CATEGORIES.map(({ id, title }) => ({
    category: id,
    title,
    types: TYPE_LIST.filter((type) => EFFECT_REGISTRY[type].category === id).sort((a, b) =>
      EFFECT_REGISTRY[a].label.localeCompare(EFFECT_REGISTRY[b].label),
    ),
  }));
}

/** The name an insert is shown by: the plug-in's name for an external insert, else its type's label. */
export function insertLabel(insert: { type: string; external?: { name: string } }): string {
  if (insert.type === 'external') return insert.external?.name ?? 'External plugin';
  return effectDefinition(insert.type)?.label ?? insert.type;
}

// ─── Values as the editor writes them ───────────────────────────────────────────────────────────

/** Decimals a step needs: 0.01 → 2, 0.5 → 1, 5 → 0. */
export function stepDecimals(step: number): number {
  const text = String(step);
  const exponent = /e-(\d+)$/.exec(text);
  if (exponent) return Number(exponent[1]);
  const point = text.indexOf('.');
  return point < 0 ? 0 : text.length - point - 1;
}

/** A range control's value as shown beside it, in its unit and form. */
export function formatControlValue(control: RangeControl, value: number): string {
  const decimals = stepDecimals(control.step);
  if (control.form === 'ratio') return `${value.toFixed(1)}:1`;
  if (control.form === 'frequency') {
    return Math.abs(value) >= 1000 ? `${Number((value / 1000).toFixed(2))} kHz` : `${value.toFixed(decimals)} Hz`;
  }
  const text = value.toFixed(decimals);
  return control.unit ? `${text} ${control.unit}` : text;
}

// ─── The dynamic EQ's band editor ───────────────────────────────────────────────────────────────

/** What the band editor lets a band's values be: entry ranges (attack and release in ms) and the ratios offered. */
export const DYNAMIC_BAND_EDITOR = {
  frequency: { min: 20, max: 20000, step: 1 },
  q: { min: 0.1, max: 36, step: 0.1 },
  thresholdDb: { min: -60, max: 0, step: 0.5 },
  attackMs: { min: 0.1, max: 1000, step: 0.1 },
  releaseMs: { min: 1, max: 5000, step: 1 },
  ratios: [1.5, 2, 2.5, 3, 4, 6, 8, 12, 20],
} as const;

/** A band's name by its frequency: "80 Hz", and in kHz with one decimal from 1000 Hz ("2.5 kHz"). */
export function bandFrequencyLabel(hz: number): string {
  return hz >= 1000 ? `${(hz / 1000).toFixed(1)} kHz` : `${Math.round(hz)} Hz`;
}
