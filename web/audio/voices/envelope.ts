import type { VoicePreset } from './presets.ts';

/** The floor exponential ramps start from and fall to: silence, as far as the ear goes. */
export const FLOOR = 0.0001;
/** How long sources run past the envelope's end. */
export const SOURCE_TAIL = 0.03;

export type EnvelopeStep =
  { kind: 'set'; value: number; time: number } | { kind: 'linear' | 'exponential'; value: number; time: number };

export interface EnvelopePlan {
  steps: EnvelopeStep[];
  /** Where the envelope reaches the floor. */
  end: number;
  /** Where the note's sources stop: `end` + 30 ms. */
  endsAt: number;
}

/**
 * The gain envelope of a note of `duration` seconds at `start`, peaking at gain × level. The attack
 * takes at most half the note. A struck voice then decays on its own, ringing at least `minRing`;
 * any other falls to its sustain, holds to the note's end and releases.
 */
export function envelopePlan(preset: VoicePreset, start: number, duration: number, gain: number): EnvelopePlan {
  const { attack, decay, sustain, release, level, struck } = preset.envelope;
  const peak = Math.max(FLOOR, gain * level);
  const a = Math.min(attack, duration / 2);
  const steps: EnvelopeStep[] = [
    { kind: 'set', value: FLOOR, time: start },
    { kind: 'linear', value: peak, time: start + a },
  ];
  let end: number;
  if (struck) {
    end = Math.min(start + a + decay, start + Math.max(a + 0.02, duration, struck.minRing) + release);
    steps.push({ kind: 'exponential', value: FLOOR, time: end });
  } else {
    const held = Math.max(FLOOR, peak * sustain);
    steps.push({ kind: 'exponential', value: held, time: start + a + Math.min(decay, Math.max(0.01, duration - a)) });
    steps.push({ kind: 'set', value: held, time: start + duration });
    end = start + duration + release;
    steps.push({ kind: 'exponential', value: FLOOR, time: end });
  }
  return { steps, end, endsAt: end + SOURCE_TAIL };
}

export function applyEnvelope(param: AudioParam, steps: readonly EnvelopeStep[]): void {
  for (const step of steps) {
    if (step.kind === 'set') param.setValueAtTime(step.value, step.time);
    else if (step.kind === 'linear') param.linearRampToValueAtTime(step.value, step.time);
    else param.exponentialRampToValueAtTime(step.value, step.time);
  }
}
