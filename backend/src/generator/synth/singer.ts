import type { Syllable, Vowel } from '../compose/score.js';
import type { Random } from '../random.js';
import { frequencyOf } from '../theory.js';
import { SAMPLE_RATE } from './voices.js';

/** Formant centres (Hz), bandwidths (Hz) and levels of each sung vowel, for a light high voice. */
const FORMANTS: Record<Vowel, { frequency: [number, number, number]; level: [number, number, number] }> = {
  a: { frequency: [800, 1150, 2900], level: [1, 0.5, 0.18] },
  e: { frequency: [400, 1700, 2700], level: [1, 0.35, 0.15] },
  i: { frequency: [300, 2200, 3000], level: [1, 0.22, 0.15] },
  o: { frequency: [450, 800, 2830], level: [1, 0.45, 0.1] },
  u: { frequency: [325, 700, 2530], level: [1, 0.25, 0.07] },
};
const BANDWIDTHS = [80, 90, 120];
const GLIDE_SECONDS = 0.05;
const ONSET_SECONDS = 0.045;
// The resonators ring many times louder than the pulse that drives them: these bring the voice
// to about the level of the other melodic parts.
const VOICE_LEVEL = 0.1;
const BREATH_LEVEL = 0.06;

/** A two-pole resonator (constant peak gain band-pass) whose centre may move every sample. */
class Resonator {
  private y1 = 0;
  private y2 = 0;

  constructor(private readonly bandwidth: number) {}

  process(input: number, centre: number): number {
    const r = Math.exp((-Math.PI * this.bandwidth) / SAMPLE_RATE);
    const a1 = 2 * r * Math.cos((2 * Math.PI * centre) / SAMPLE_RATE);
    const a2 = -r * r;
    const y = (1 - r) * input + a1 * this.y1 + a2 * this.y2;
    this.y2 = this.y1;
    this.y1 = y;
    return y;
  }
}

/** Formant `k`'s value `glide` of the way from one vowel's to the next. */
function mix(from: readonly number[], to: readonly number[], k: number, glide: number): number {
  const a = from[k] as number;
  return a + ((to[k] as number) - a) * glide;
}

/**
 * Sings syllables into `buffer` by formant synthesis: a glottal pulse train (a saw softened by a
 * low-pass, with vibrato) through three resonators set to the vowel, gliding from the previous
 * vowel; consonants start a syllable with a breath of noise (s, t, k …) or a short closed,
 * quieter voicing (m, l, d …).
 */
export function sing(buffer: Float32Array, syllables: readonly Syllable[], random: Random): void {
  let previous: Vowel = 'a';
  for (const syllable of syllables) {
    const from = Math.round(syllable.start * SAMPLE_RATE);
    const to = Math.min(buffer.length, from + Math.round((syllable.length + 0.08) * SAMPLE_RATE));
    const resonators = BANDWIDTHS.map((b) => new Resonator(b));
    const start = FORMANTS[previous];
    const target = FORMANTS[syllable.vowel];
    const f0 = frequencyOf(syllable.midi);
    let phase = random.next();
    let glottal = 0;
    let hiss = 0;
    for (let frame = from; frame < to; frame++) {
      const t = (frame - from) / SAMPLE_RATE;
      const glide = Math.min(1, t / GLIDE_SECONDS);
      const vibrato = t > 0.15 ? 2 ** ((25 * Math.sin(2 * Math.PI * 5.5 * t)) / 1200) : 1;
      const increment = (f0 * vibrato) / SAMPLE_RATE;
      phase += increment;
      if (phase >= 1) phase -= 1;
      // Glottal source: a saw through a one-pole low-pass falls off about 12 dB per octave.
      glottal += 0.25 * (2 * phase - 1 - glottal);
      let voiced = 0;
      resonators.forEach((resonator, k) => {
        const centre = mix(start.frequency, target.frequency, k, glide);
        voiced += resonator.process(glottal, centre) * mix(start.level, target.level, k, glide);
      });
      let amplitude = Math.min(1, t / 0.02);
      if (t > syllable.length) amplitude *= Math.max(0, 1 - (t - syllable.length) / 0.08);
      let breath = 0;
      if (t < ONSET_SECONDS) {
        if (syllable.onset === 'noise') {
          const white = random.next() * 2 - 1;
          breath = (white - hiss) * BREATH_LEVEL * (1 - t / ONSET_SECONDS);
          hiss = white;
          amplitude *= t / ONSET_SECONDS;
        } else if (syllable.onset === 'voiced') amplitude *= 0.35 + (0.65 * t) / ONSET_SECONDS;
      }
      buffer[frame] = (buffer[frame] as number) + (voiced * VOICE_LEVEL * amplitude + breath) * syllable.velocity;
    }
    previous = syllable.vowel;
  }
}
