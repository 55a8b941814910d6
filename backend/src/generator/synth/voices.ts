import { frequencyOf } from '../theory.js';
import type { Random } from '../random.js';

/** Every voice writes into a mono part buffer at this rate. */
export const SAMPLE_RATE = 44100;

/** A note as the voices play it. */
export interface Note {
  /** Seconds from the start of the song. */
  start: number;
  /** Seconds the key is held; the release rings after it. */
  length: number;
  midi: number;
  /** 0 to 1. */
  velocity: number;
}

/** Frames of a part buffer that a sound covering `[start, start + seconds)` touches. */
function span(buffer: Float32Array, start: number, seconds: number): [number, number] {
  const from = Math.max(0, Math.round(start * SAMPLE_RATE));
  return [from, Math.min(buffer.length, from + Math.ceil(seconds * SAMPLE_RATE))];
}

/** A saw wave with its step smoothed (PolyBLEP), so high notes do not alias into noise. */
function polyBlep(phase: number, increment: number): number {
  if (phase < increment) {
    const t = phase / increment;
    return t + t - t * t - 1;
  }
  if (phase > 1 - increment) {
    const t = (phase - 1) / increment;
    return t * t + t + t + 1;
  }
  return 0;
}

export type Wave = 'saw' | 'square' | 'sine' | 'triangle';

/**
 * A subtractive voice: detuned oscillators through a resonant low-pass (state-variable) whose
 * cutoff follows its own envelope, under an attack/decay/sustain/release envelope.
 */
export interface SubtractiveVoice {
  wave: Wave;
  /** Oscillators per note and their spread in cents. */
  unison: number;
  detuneCents: number;
  attack: number;
  decay: number;
  sustain: number;
  release: number;
  /** Cutoff in hertz at rest and added at the envelope's peak. */
  cutoff: number;
  cutoffEnvelope: number;
  resonance: number;
  /** Vibrato depth in cents (at 5 Hz), after half a second. */
  vibrato?: number;
  gain: number;
}

/** Frames between updates of a voice's envelope-driven filter, vibrato and level ramps. */
const CONTROL_FRAMES = 32;

function envelopeAt(voice: SubtractiveVoice, held: number, t: number): number {
  let level: number;
  if (t < voice.attack) level = t / voice.attack;
  else if (t < voice.attack + voice.decay) level = 1 - ((1 - voice.sustain) * (t - voice.attack)) / voice.decay;
  else level = voice.sustain;
  return t > held ? level * Math.max(0, 1 - (t - held) / voice.release) : level;
}

export function playSubtractive(buffer: Float32Array, note: Note, voice: SubtractiveVoice, random: Random): void {
  const [from, to] = span(buffer, note.start, note.length + voice.release);
  const baseFrequency = frequencyOf(note.midi);
  const unison = voice.unison;
  const phases = new Float64Array(unison).map(() => random.next());
  const ratios = new Float64Array(unison).map((_, i) =>
    unison === 1 ? 1 : 2 ** ((voice.detuneCents * (i / (unison - 1) - 0.5)) / 1200),
  );
  const increments = new Float64Array(unison);
  const level = (voice.gain * note.velocity) / Math.sqrt(unison);
  const damping = 2 - 2 * Math.min(0.95, voice.resonance);
  const wave = voice.wave;
  let low = 0;
  let band = 0;
  // Envelope, filter cutoff and vibrato change slowly: they are computed every CONTROL_FRAMES
  // frames (the envelope ramped linearly in between), the oscillators and filter every frame.
  for (let block = from; block < to; block += CONTROL_FRAMES) {
    const end = Math.min(to, block + CONTROL_FRAMES);
    const t = (block - from) / SAMPLE_RATE;
    const envelope = envelopeAt(voice, note.length, t);
    const envelopeStep = (envelopeAt(voice, note.length, (end - from) / SAMPLE_RATE) - envelope) / (end - block);
    const vibrato = voice.vibrato && t > 0.5 ? 2 ** ((voice.vibrato * Math.sin(2 * Math.PI * 5 * t)) / 1200) : 1;
    for (let i = 0; i < unison; i++) increments[i] = (baseFrequency * (ratios[i] as number) * vibrato) / SAMPLE_RATE;
    // Chamberlin state-variable low-pass, its cutoff kept below a sixth of the rate for stability.
    const cutoff = Math.min(SAMPLE_RATE / 6, voice.cutoff + voice.cutoffEnvelope * envelope);
    const f = 2 * Math.sin((Math.PI * cutoff) / SAMPLE_RATE);
    let gain = envelope * level;
    const gainStep = envelopeStep * level;
    for (let frame = block; frame < end; frame++) {
      let sample = 0;
      for (let i = 0; i < unison; i++) {
        const increment = increments[i] as number;
        let phase = (phases[i] as number) + increment;
        if (phase >= 1) phase -= 1;
        phases[i] = phase;
        if (wave === 'saw') sample += 2 * phase - 1 - polyBlep(phase, increment);
        else if (wave === 'square') {
          const shifted = phase + 0.5 >= 1 ? phase - 0.5 : phase + 0.5;
          sample += (phase < 0.5 ? 1 : -1) + polyBlep(phase, increment) - polyBlep(shifted, increment);
        } else if (wave === 'triangle') sample += 1 - 4 * Math.abs(phase - 0.5);
        else sample += Math.sin(2 * Math.PI * phase);
      }
      low += f * band;
      const high = sample - low - damping * band;
      band += f * high;
      buffer[frame] = (buffer[frame] as number) + low * gain;
      gain += gainStep;
    }
  }
}

/**
 * A struck or plucked tone from decaying partials (piano, electric piano, guitar, mallets):
 * partial n has amplitude `partials[n]` and decays `brightDecay` times faster per step up.
 */
export function playPartials(
  buffer: Float32Array,
  note: Note,
  partials: readonly number[],
  decaySeconds: number,
  gain: number,
): void {
  const release = 0.15;
  const [from, to] = span(buffer, note.start, Math.min(note.length + release, decaySeconds * 2));
  const frequency = frequencyOf(note.midi);
  const count = partials.length;
  const cos = new Float64Array(count);
  const sin = new Float64Array(count);
  const rotCos = new Float64Array(count);
  const rotSin = new Float64Array(count);
  const decay = new Float64Array(count);
  const amplitude = new Float64Array(count);
  for (let n = 0; n < count; n++) {
    const f = frequency * (n + 1) * (1 + 0.0004 * n * n);
    if (f > SAMPLE_RATE / 2.2) continue;
    cos[n] = 1;
    rotCos[n] = Math.cos((2 * Math.PI * f) / SAMPLE_RATE);
    rotSin[n] = Math.sin((2 * Math.PI * f) / SAMPLE_RATE);
    // Higher partials die sooner; low notes ring longer.
    decay[n] = Math.exp(-(1 + n * 0.6) / (decaySeconds * SAMPLE_RATE));
    amplitude[n] = (partials[n] as number) * gain * note.velocity;
  }
  const releaseFrame = from + Math.round(note.length * SAMPLE_RATE);
  const releaseStep = 1 / (release * SAMPLE_RATE);
  let released = 1;
  for (let frame = from; frame < to; frame++) {
    let sample = 0;
    // Each partial is a rotating phasor: two multiplications instead of a sine per sample.
    for (let n = 0; n < count; n++) {
      const c = cos[n] as number;
      const s = sin[n] as number;
      cos[n] = c * (rotCos[n] as number) - s * (rotSin[n] as number);
      sin[n] = c * (rotSin[n] as number) + s * (rotCos[n] as number);
      amplitude[n] = (amplitude[n] as number) * (decay[n] as number);
      sample += (sin[n] as number) * (amplitude[n] as number);
    }
    if (frame >= releaseFrame) released = Math.max(0, released - releaseStep);
    const attack = Math.min(1, (frame - from) / 40);
    buffer[frame] = (buffer[frame] as number) + sample * released * attack;
  }
}

/** Kick drum: a sine falling from about 150 Hz to 50 Hz with a short click. */
export function playKick(buffer: Float32Array, start: number, velocity: number): void {
  const [from, to] = span(buffer, start, 0.45);
  let phase = 0;
  for (let frame = from; frame < to; frame++) {
    const t = (frame - from) / SAMPLE_RATE;
    const frequency = 48 + 110 * Math.exp(-t / 0.03);
    phase += frequency / SAMPLE_RATE;
    const body = Math.sin(2 * Math.PI * phase) * Math.exp(-t / 0.22);
    const click = t < 0.004 ? (1 - t / 0.004) * 0.5 : 0;
    buffer[frame] = (buffer[frame] as number) + (body + click) * velocity;
  }
}

/** Snare: a tuned body and a band of noise, or for brushes, the noise alone, softer and longer. */
export function playSnare(
  buffer: Float32Array,
  start: number,
  velocity: number,
  random: Random,
  brushed = false,
): void {
  const decay = brushed ? 0.12 : 0.16;
  const [from, to] = span(buffer, start, decay * 5);
  let previous = 0;
  let phase = 0;
  for (let frame = from; frame < to; frame++) {
    const t = (frame - from) / SAMPLE_RATE;
    const white = random.next() * 2 - 1;
    // First difference: a gentle high-pass that takes the noise's rumble away.
    const noise = white - previous;
    previous = white;
    phase += 185 / SAMPLE_RATE;
    const body = brushed ? 0 : Math.sin(2 * Math.PI * phase) * Math.exp(-t / 0.05) * 0.6;
    const rattle = noise * Math.exp(-t / decay) * (brushed ? 0.35 : 0.55);
    const attack = brushed ? Math.min(1, t / 0.01) : 1;
    buffer[frame] = (buffer[frame] as number) + (body + rattle) * attack * velocity;
  }
}

/** Hi-hat (closed: short, open: longer) or crash cymbal (long): high-passed noise. */
export function playHat(
  buffer: Float32Array,
  start: number,
  velocity: number,
  random: Random,
  kind: 'closed' | 'open' | 'crash' = 'closed',
): void {
  const decay = kind === 'crash' ? 0.9 : kind === 'open' ? 0.18 : 0.035;
  const [from, to] = span(buffer, start, decay * 5);
  let previous = 0;
  let previousHigh = 0;
  for (let frame = from; frame < to; frame++) {
    const t = (frame - from) / SAMPLE_RATE;
    const white = random.next() * 2 - 1;
    // Two first differences: the noise keeps only its top octaves.
    const high = white - previous;
    const higher = high - previousHigh;
    previous = white;
    previousHigh = high;
    buffer[frame] = (buffer[frame] as number) + higher * 0.18 * Math.exp(-t / decay) * velocity;
  }
}
