// The built-in effect presets of the "Effect Presets" grid: one insert each, with its parameters.
import type { EffectType } from './effectParams.ts';

export interface EffectPreset {
  id: string;
  name: string;
  type: EffectType;
  parameters: Readonly<Record<string, number>>;
}

const reverb = (
  type: number,
  size: number,
  decay: number,
  damping: number,
  diffusion: number,
  predelay: number,
  lowCut: number,
  highCut: number,
  modDepth: number,
  modRate: number,
  width: number,
  early: number,
  freeze: number,
  wet: number,
  dry: number,
) => ({
  type,
  size,
  decay,
  damping,
  diffusion,
  predelay,
  lowCut,
  highCut,
  modDepth,
  modRate,
  width,
  early,
  freeze,
  wet,
  dry,
});

/** `syncBpm` 1 marks a tempo-synced delay: the insert made from it takes the project's tempo. */
export const EFFECT_PRESETS: readonly EffectPreset[] = [
  { id: 'reverb-room', name: 'Small Room', type: 'reverb', parameters: reverb(0, 0.25, 0.8, 0.55, 0.6, 0.008, 120, 9000, 0.15, 0.8, 0.9, 0.55, 0, 0.18, 0.85) },
  { id: 'reverb-drum-room', name: 'Drum Room', type: 'reverb', parameters: reverb(0, 0.4, 1.1, 0.35, 0.5, 0.004, 90, 14000, 0.1, 0.5, 1.3, 0.7, 0, 0.25, 0.85) },
  { id: 'reverb-hall', name: 'Concert Hall', type: 'reverb', parameters: reverb(1, 0.85, 3.5, 0.45, 0.88, 0.035, 110, 8500, 0.3, 0.4, 1.2, 0.35, 0, 0.28, 0.8) },
  { id: 'reverb-ambient', name: 'Ambient Wash', type: 'reverb', parameters: reverb(1, 1, 12, 0.6, 0.95, 0.06, 200, 6500, 0.6, 0.25, 1.6, 0.1, 0, 0.5, 0.6) },
  { id: 'reverb-vocal-plate', name: 'Vocal Plate', type: 'reverb', parameters: reverb(2, 0.5, 1.9, 0.25, 0.9, 0.025, 180, 13000, 0.2, 0.7, 1.1, 0.2, 0, 0.3, 0.85) },
  { id: 'reverb-bright-plate', name: 'Bright Plate', type: 'reverb', parameters: reverb(2, 0.6, 2.6, 0.1, 0.95, 0.015, 250, 18000, 0.25, 1.1, 1.3, 0.15, 0, 0.32, 0.8) },
  { id: 'reverb-spring', name: 'Spring Tank', type: 'reverb', parameters: reverb(3, 0.3, 1.6, 0.5, 0.35, 0, 300, 5500, 0.1, 1.4, 0.6, 0.25, 0, 0.3, 0.8) },
  { id: 'reverb-send-return', name: 'Send Return (100% wet)', type: 'reverb', parameters: reverb(1, 0.7, 2.8, 0.45, 0.9, 0.02, 150, 10000, 0.3, 0.5, 1.4, 0.3, 0, 1, 0) },
  { id: 'reverb-freeze', name: 'Infinite Freeze', type: 'reverb', parameters: reverb(1, 0.9, 20, 0.4, 0.95, 0.02, 150, 9000, 0.5, 0.3, 1.5, 0.1, 1, 0.6, 0.5) },
  { id: 'delay-eighth', name: 'Eighth Note', type: 'delay', parameters: { time: 0.25, feedback: 0.3, wet: 0.25, pingPong: 0, syncBpm: 1 } },
  { id: 'delay-dotted', name: 'Dotted Eighth', type: 'delay', parameters: { time: 0.375, feedback: 0.4, wet: 0.2, pingPong: 1, syncBpm: 1 } },
  { id: 'delay-pingpong', name: 'Ping Pong', type: 'delay', parameters: { time: 0.5, feedback: 0.35, wet: 0.3, pingPong: 1, syncBpm: 1 } },
  { id: 'compressor-vocal', name: 'Vocal Comp', type: 'compressor', parameters: { threshold: -18, ratio: 4, attack: 0.01, release: 0.1, knee: 2, makeupGain: 3 } },
  { id: 'compressor-drum', name: 'Drum Smash', type: 'compressor', parameters: { threshold: -24, ratio: 8, attack: 0.001, release: 0.05, knee: 0, makeupGain: 6 } },
  { id: 'compressor-glue', name: 'Glue Bus', type: 'compressor', parameters: { threshold: -12, ratio: 2, attack: 0.03, release: 0.3, knee: 6, makeupGain: 2 } },
  { id: 'eq-presence', name: 'Presence Boost', type: 'eq', parameters: { frequency: 3000, gain: 3, q: 2 } },
  { id: 'eq-bass-cut', name: 'Low Cut', type: 'eq', parameters: { frequency: 80, gain: -24, q: 0.7 } },
  { id: 'eq-air', name: 'Air', type: 'eq', parameters: { frequency: 12000, gain: 4, q: 0.5 } },
  { id: 'limiter-master', name: 'Master Limiter', type: 'limiter', parameters: { threshold: -1, release: 0.1, ceiling: -0.3 } },
  { id: 'gate-tight', name: 'Tight Gate', type: 'noise-gate', parameters: { threshold: -40, attack: 0.001, hold: 0.05, release: 0.05, range: -80 } },
  { id: 'gate-drums', name: 'Drum Gate', type: 'noise-gate', parameters: { threshold: -30, attack: 0.0005, hold: 0.1, release: 0.1, range: -60 } },
  { id: 'chorus-lush', name: 'Lush Chorus', type: 'chorus', parameters: { rate: 0.8, depth: 0.006, delay: 0.012, feedback: 0.2, wet: 0.5 } },
  { id: 'phaser-slow', name: 'Slow Phaser', type: 'phaser', parameters: { rate: 0.3, depth: 0.7, stages: 6, feedback: 0.4, wet: 0.5 } },
  // Flanger depth is the sweep in seconds, at most 0.02: the jet sweep is the full depth.
  { id: 'flanger-jet', name: 'Jet Flanger', type: 'flanger', parameters: { rate: 0.2, depth: 0.02, delay: 0.003, feedback: 0.7, wet: 0.5 } },
  { id: 'distortion-warm', name: 'Warm Saturation', type: 'distortion', parameters: { drive: 15, tone: 0.6, output: 0.7, mode: 0 } },
  { id: 'distortion-crunch', name: 'Crunch', type: 'distortion', parameters: { drive: 40, tone: 0.5, output: 0.5, mode: 1 } },
  { id: 'dyneq-vocal-deess', name: 'Vocal De-ess', type: 'dynamic-eq', parameters: { mix: 1 } },
  { id: 'dyneq-master-tame', name: 'Master Tame Resonance', type: 'dynamic-eq', parameters: { mix: 1 } },
  { id: 'dyneq-bass-control', name: 'Bass Resonance Control', type: 'dynamic-eq', parameters: { mix: 1 } },
]; // prettier-ignore
