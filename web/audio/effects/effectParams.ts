// The one table of builder defaults and clamp ranges, read by the builders, by the worklet processors
// and by their tests. A builder default is what a stored map lacking the name gets; it may differ from
// the default a new insert starts with in the effect registry.
import type { ParamTable, Range } from './params.ts';

const TOGGLE: Range = [0, 0, 1];
const unit = (defaultValue: number): Range => [defaultValue, 0, 1];

/** The reverb engine's audio parameters: the reverb worklet's, and its fallback's where it has them. */
const REVERB_AUDIO_RANGES = {
  size: [0.5, 0.05, 1],
  decay: [2, 0.1, 30],
  damping: [0.4, 0, 1],
  diffusion: [0.7, 0, 1],
  predelay: [0.02, 0, 0.5],
  lowCut: [80, 20, 1000],
  highCut: [12000, 1000, 20000],
  modDepth: [0.25, 0, 1],
  modRate: [0.6, 0.01, 5],
  width: [1, 0, 2],
  early: [0.3, 0, 1],
  freeze: [0, 0, 1],
} as const satisfies ParamTable;

/** Reverb engine parameters: the character (`type`, fixed per node) and the audio parameters. */
export const REVERB_RANGES = { type: [0, 0, 3], ...REVERB_AUDIO_RANGES } as const satisfies ParamTable;

const REVERB_MIX = { wet: [0.3, 0, 4], dry: [0.7, 0, 4] } as const satisfies ParamTable;
const MODULATION_MIX = { wet: [0.5, 0, 1] } as const satisfies ParamTable;

/** One band of a dynamic EQ. */
export const DYNAMIC_BAND_RANGES = {
  frequency: [1000, 20, 20000],
  q: [1, 0.0001, 1000],
  gainDb: [0, -40, 40],
  thresholdDb: [-24, -100, 0],
  ratio: [2, 1.001, 100],
  attack: [0.01, 0.0001, 1],
  release: [0.15, 0.001, 5],
} as const satisfies ParamTable;

export interface DynamicBand {
  id: string;
  frequency: number;
  q: number;
  gainDb: number;
  thresholdDb: number;
  ratio: number;
  attack: number;
  release: number;
  mode: 'cut' | 'boost';
  enabled: boolean;
}

export const DEFAULT_DYNAMIC_BANDS: readonly DynamicBand[] = [
  {
    id: 'lo',
    frequency: 80,
    q: 0.9,
    gainDb: 0,
    thresholdDb: -24,
    ratio: 3,
    attack: 0.01,
    release: 0.18,
    mode: 'cut',
    enabled: true,
  },
  {
    id: 'lomid',
    frequency: 400,
    q: 1.2,
    gainDb: 0,
    thresholdDb: -22,
    ratio: 2.5,
    attack: 0.008,
    release: 0.16,
    mode: 'cut',
    enabled: true,
  },
  {
    id: 'himid',
    frequency: 2500,
    q: 1.4,
    gainDb: 0,
    thresholdDb: -22,
    ratio: 2.5,
    attack: 0.005,
    release: 0.12,
    mode: 'cut',
    enabled: true,
  },
  {
    id: 'hi',
    frequency: 9000,
    q: 1,
    gainDb: 0,
    thresholdDb: -24,
    ratio: 3,
    attack: 0.003,
    release: 0.1,
    mode: 'cut',
    enabled: true,
  },
];

const chorusLike = (rate: number, depth: number, delay: number) =>
  ({
    ...MODULATION_MIX,
    rate: [rate, 0, 20],
    depth: [depth, 0, 0.02],
    delay: [delay, 0, 0.02],
    feedback: [0, 0, 0.95],
  }) as const satisfies ParamTable;

const graphicBands = Object.fromEntries(
  Array.from({ length: 10 }, (_, i) => [`band${i}`, [0, -12, 12] as Range]),
) as Record<`band${0 | 1 | 2 | 3 | 4 | 5 | 6 | 7 | 8 | 9}`, Range>;

export const EFFECT_PARAMS = {
  reverb: REVERB_MIX,
  'convolution-reverb': REVERB_MIX,
  'gated-reverb': { hold: [0.18, 0.02, 1], mix: unit(0.5), size: [1.6, 0.3, 4], decay: [1.2, 0.3, 4] },
  'shimmer-reverb': { mix: unit(0.4), shimmer: [0.35, 0, 0.6] },
  delay: { syncBpm: [0, 0, 400], time: [0.3, 0, 5], feedback: [0.3, 0, 0.95], wet: unit(0.3), pingPong: TOGGLE },
  'multitap-delay': {
    time: [0.25, 0.001, 2],
    taps: [3, 1, 4],
    feedback: [0.3, 0, 0.95],
    mix: unit(0.4),
    falloff: unit(0.7),
    damping: [6000, 200, 18000],
  },
  eq: { frequency: [1000, 20, 20000], q: [1, 0.0001, 1000], gain: [0, -40, 40] },
  filter: { type: [0, 0, 3], frequency: [440, 20, 20000], resonance: [1, 0.0001, 1000] },
  'auto-filter': {
    frequency: [800, 20, 18000],
    depth: unit(0.6),
    type: [0, 0, 2],
    resonance: [4, 0.0001, 30],
    rate: [0.5, 0, 20],
  },
  'tilt-eq': { tilt: [0, -12, 12], frequency: [700, 100, 5000] },
  'graphic-eq': graphicBands,
  'dynamic-eq': { mix: unit(1) },
  compressor: {
    threshold: [-24, -100, 0],
    knee: [30, 0, 40],
    ratio: [12, 1, 20],
    attack: [0.003, 0, 1],
    release: [0.25, 0, 1],
    makeupGain: [0, -24, 24],
  },
  limiter: { threshold: [-1, -100, 0], release: [0.1, 0, 1], ceiling: [-0.3, -24, 0] },
  'noise-gate': {
    threshold: [-40, -100, 0],
    attack: [0.001, 0.0001, 1],
    hold: [0.05, 0, 2],
    release: [0.05, 0.001, 5],
    range: [-80, -100, 0],
  },
  expander: { threshold: [-40, -100, 0], ratio: [2, 1, 20], attack: [0.005, 0.0001, 1], release: [0.1, 0.001, 2] },
  'transient-shaper': { attack: [0, -1, 1], sustain: [0, -1, 1] },
  'de-esser': { frequency: [6000, 1000, 16000], threshold: [-28, -60, 0], amount: [6, 1, 20] },
  'multiband-compressor': {
    lowCrossover: [200, 40, 1000],
    // At least 1.5 × the low crossover; the builder raises the lower bound.
    highCrossover: [3000, 60, 16000],
    lowThreshold: [-24, -60, 0],
    lowRatio: [3, 1, 20],
    midThreshold: [-20, -60, 0],
    midRatio: [3, 1, 20],
    highThreshold: [-18, -60, 0],
    highRatio: [3, 1, 20],
    makeupGain: [0, -24, 24],
  },
  'glue-compressor': {
    threshold: [-18, -60, 0],
    ratio: [2, 1.5, 10],
    attack: [0.02, 0.005, 0.1],
    release: [0.3, 0.05, 1],
    knee: [12, 0, 40],
    makeupGain: [2, -24, 24],
  },
  'opto-compressor': { threshold: [-20, -60, 0], amount: [3, 1, 10], makeupGain: [3, -24, 24] },
  chorus: chorusLike(1.5, 0.005, 0.01),
  flanger: chorusLike(0.25, 0.003, 0.005),
  phaser: { ...MODULATION_MIX, rate: [0.5, 0.01, 20], depth: unit(0.5), stages: [4, 2, 12], feedback: [0.3, 0, 0.9] },
  tremolo: { depth: unit(0.5), rate: [4, 0, 20], shape: TOGGLE },
  'auto-pan': { depth: unit(0.8), rate: [1, 0, 20], shape: TOGGLE },
  'ring-mod': { mix: unit(1), frequency: [440, 0.1, 8000] },
  vibrato: { rate: [5, 0, 20], depth: [0.002, 0, 0.004] },
  doubler: { spread: unit(0.8), amount: unit(0.5), delay: [0.022, 0.005, 0.06] },
  'trance-gate': { depth: unit(1), rate: [8, 0.1, 30] },
  'tape-wobble': {
    wowRate: [0.6, 0.05, 3],
    wow: [0.003, 0, 0.008],
    flutterRate: [9, 3, 20],
    flutter: [0.0004, 0, 0.002],
    tone: [12000, 2000, 20000],
  },
  'frequency-shifter': { shift: [100, -2000, 2000], mix: unit(1) },
  'beat-repeat': { active: TOGGLE, sliceMs: [125, 10, 2000], mix: unit(1) },
  distortion: { drive: [20, 0, 100], tone: unit(0.5), output: [0.7, 0, 2], mode: [0, 0, 3] },
  saturation: { drive: [2, 1, 20], mode: TOGGLE, mix: unit(1) },
  bitcrusher: { bits: [8, 1, 16], normFreq: [0.25, 0.01, 1] },
  'amp-sim': {
    gain: [5, 1, 20],
    bass: [0, -12, 12],
    mid: [0, -12, 12],
    treble: [0, -12, 12],
    presence: unit(0.5),
    level: [0, -24, 12],
  },
  'noise-removal': {
    highPassFilter: [80, 20, 20000],
    deHum: TOGGLE,
    humFrequency: [60, 20, 20000],
    // Used as |dB| / 24, clamped to 0..1: beyond ±24 dB nothing changes.
    noiseReduction: [-20, -24, 24],
    deClick: TOGGLE,
    noiseGate: [-40, -100, 0],
  },
  'vocal-tuning': {
    semitones: [0, -24, 24],
    pitchCorrection: unit(0.8),
    key: [0, 0, 11],
    scale: [0, 0, 4],
    retune: unit(0.8),
  },
  'pitch-shift': { semitones: [0, -24, 24] },
  utility: { gain: [0, -24, 24], phaseInvert: TOGGLE, mono: TOGGLE },
  'mono-maker': { frequency: [120, 20, 500] },
  'mid-side': { midGain: [1, 0, 4], sideGain: [1, 0, 4] },
  'stereo-imager': {
    lowCrossover: [250, 40, 1000],
    // At least 1.5 × the low crossover; the builder raises the lower bound.
    highCrossover: [4000, 60, 16000],
    lowWidth: [0.4, 0, 2],
    midWidth: [1, 0, 2],
    highWidth: [1.4, 0, 2],
  },
  'spectrum-analyzer': {
    fftSize: [2048, 32, 32768],
    smoothing: [0.8, 0, 0.99],
    minDb: [-90, -140, -20],
    maxDb: [-10, -60, 0],
  },
  'phase-meter': {},
  tuner: {},
} as const satisfies Record<string, ParamTable>;

export type EffectType = keyof typeof EFFECT_PARAMS;

/**
 * The audio parameters of each worklet processor, by the name it registers: its parameter descriptors,
 * the values it falls back to and the ranges it clamps to all come from here. Where a processor serves
 * one effect, it takes that effect's ranges, so a builder can hand it the values it read.
 */
export const PROCESSOR_PARAMS = {
  'gate-processor': EFFECT_PARAMS['noise-gate'],
  'expander-processor': EFFECT_PARAMS.expander,
  'transient-processor': EFFECT_PARAMS['transient-shaper'],
  'dyneq-detector-processor': {
    threshold: DYNAMIC_BAND_RANGES.thresholdDb,
    ratio: DYNAMIC_BAND_RANGES.ratio,
    attack: DYNAMIC_BAND_RANGES.attack,
    release: DYNAMIC_BAND_RANGES.release,
    // 1 cuts above the threshold, −1 boosts.
    mode: [1, -1, 1],
    // The band's static gain in dB; the processor writes static and dynamic gain together.
    staticGain: DYNAMIC_BAND_RANGES.gainDb,
  },
  'bitcrush-processor': { normFreq: EFFECT_PARAMS.bitcrusher.normFreq },
  'freq-shift-processor': EFFECT_PARAMS['frequency-shifter'],
  'beat-repeat-processor': EFFECT_PARAMS['beat-repeat'],
  'pitch-shift-processor': EFFECT_PARAMS['pitch-shift'],
  'spectral-gate-processor': { reduction: unit(0.5), declick: unit(0) },
  'reverb-processor': REVERB_AUDIO_RANGES,
  'autotune-processor': {
    key: EFFECT_PARAMS['vocal-tuning'].key,
    scale: EFFECT_PARAMS['vocal-tuning'].scale,
    strength: unit(0.8),
    retuneMs: [50, 1, 500],
    semitones: EFFECT_PARAMS['vocal-tuning'].semitones,
  },
  // The master's loudness tap only copies audio out; it takes no parameters.
  'loudness-tap-processor': {},
} as const satisfies Record<string, ParamTable>;

export type ProcessorName = keyof typeof PROCESSOR_PARAMS;
