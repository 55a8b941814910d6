/** The drum kit: each General MIDI note number as tones with falling pitch and bursts of filtered noise. */
import { FLOOR } from './envelope.ts';
import { noiseBurst } from './sources.ts';

export type DrumComponent =
  | { kind: 'tone'; type: OscillatorType; from: number; to: number; seconds: number; level: number }
  | { kind: 'noise'; seconds: number; filter: BiquadFilterType; frequency: number; q?: number; level: number };

const tone = (type: OscillatorType, from: number, to: number, seconds: number, level: number): DrumComponent => ({
  kind: 'tone',
  type,
  from,
  to,
  seconds,
  level,
});
const noise = (
  seconds: number,
  filter: BiquadFilterType,
  frequency: number,
  level: number,
  q?: number,
): DrumComponent => ({
  kind: 'noise',
  seconds,
  filter,
  frequency,
  level,
  ...(q !== undefined && { q }),
});

const TOMS = [41, 43, 45, 47, 48, 50];

/** The sound of a note number: kick, snare, rim, clap, hats, cymbals, toms; anything else a bandpassed tick. */
export function drumSound(note: number): DrumComponent[] {
  switch (note) {
    case 35:
    case 36:
      return [tone('sine', 150, 45, 0.32, 1), noise(0.02, 'lowpass', 300, 0.35)];
    case 38:
    case 40:
      return [tone('triangle', 190, 120, 0.14, 0.45), noise(0.19, 'bandpass', 1900, 0.85, 0.8)];
    case 37:
      return [noise(0.05, 'bandpass', 2400, 0.5, 2)];
    case 39:
      return [noise(0.16, 'bandpass', 1400, 0.8, 0.9)];
    case 42:
    case 44:
      return [noise(0.05, 'highpass', 8200, 0.5)];
    case 46:
      return [noise(0.34, 'highpass', 7600, 0.45)];
    case 49:
    case 57:
      return [noise(1.3, 'highpass', 5200, 0.5)];
    case 51:
    case 59:
      return [noise(0.7, 'highpass', 6800, 0.35)];
  }
  if (TOMS.includes(note)) {
    const f = 90 + (note - 41) * 22;
    return [tone('sine', f, 0.55 * f, 0.34, 0.85)];
  }
  return [noise(0.1, 'bandpass', 900 + (((note % 24) + 24) % 24) * 120, 0.45, 1.2)];
}

/** How long after its length a drum component stops. */
const STOP_AFTER = 0.02;

/** Plays the drum of `note` at `gain` from `start`; `endsAt` is when its last component stops. */
export function playDrum(
  audio: BaseAudioContext,
  destination: AudioNode,
  note: number,
  gain: number,
  start: number,
): { nodes: AudioNode[]; endsAt: number } {
  const nodes: AudioNode[] = [];
  let endsAt = start;
  for (const part of drumSound(note)) {
    const level = gain * part.level;
    if (part.kind === 'noise') {
      const burst = noiseBurst(
        audio,
        destination,
        { level: part.level, decay: part.seconds, frequency: part.frequency, type: part.filter, q: part.q },
        level,
        start,
        STOP_AFTER,
      );
      nodes.push(...burst.nodes);
      endsAt = Math.max(endsAt, burst.stopsAt);
      continue;
    }
    const oscillator = new OscillatorNode(audio, { type: part.type, frequency: part.from });
    oscillator.frequency.setValueAtTime(part.from, start);
    oscillator.frequency.exponentialRampToValueAtTime(Math.max(1, part.to), start + part.seconds);
    const amp = new GainNode(audio, { gain: 0 });
    amp.gain.setValueAtTime(Math.max(FLOOR, level), start);
    amp.gain.exponentialRampToValueAtTime(FLOOR, start + part.seconds);
    oscillator.connect(amp).connect(destination);
    const stopsAt = start + part.seconds + STOP_AFTER;
    oscillator.start(start);
    oscillator.stop(stopsAt);
    nodes.push(oscillator, amp);
    endsAt = Math.max(endsAt, stopsAt);
  }
  return { nodes, endsAt };
}
