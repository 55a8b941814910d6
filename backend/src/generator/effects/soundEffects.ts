import type { Random } from '../random.js';
import { SAMPLE_RATE } from '../synth/voices.js';

export type EffectKind = 'impact' | 'riser' | 'whoosh' | 'ambience' | 'blip';

/** Words of a prompt that ask for each kind of effect. */
const WORDS: Record<EffectKind, RegExp> = {
  impact: /\b(impact|hit|boom|slam|punch|explosion|explode|thud|crash|bang|knock|drop|stomp)s?\b/i,
  riser: /\b(riser|rise|rising|build|build-?up|tension|sweep|uplifter|swell)s?\b/i,
  whoosh: /\b(whoosh|swoosh|swish|swipe|pass-?by|fly-?by|transition|woosh|wind gust)e?s?\b/i,
  ambience:
    /\b(ambien(ce|t)|atmosphere|room tone|forest|rain|wind|ocean|sea|waves|city|night|drone|space|cave|storm)s?\b/i,
  blip: /\b(blip|beep|laser|zap|click|notification|coin|ui|alert|ping|chime)s?\b/i,
};

/** Whether a prompt asks for sound design rather than music (decides what "stable-audio" makes). */
export function asksForEffects(prompt: string): boolean {
  return effectKinds(prompt).length > 0;
}

/** The kinds of effect a prompt asks for, in the order its words name them. */
export function effectKinds(prompt: string): EffectKind[] {
  return (Object.keys(WORDS) as EffectKind[])
    .map((kind) => ({ kind, at: WORDS[kind].exec(prompt)?.index ?? -1 }))
    .filter(({ at }) => at >= 0)
    .sort((a, b) => a.at - b.at)
    .map(({ kind }) => kind);
}

/** Band-passed noise with a moving centre: the base of whooshes, risers and wind. */
function sweptNoise(
  out: Float32Array,
  from: number,
  to: number,
  random: Random,
  centre: (t: number) => number,
  level: (t: number) => number,
): void {
  let low = 0;
  let band = 0;
  const length = to - from;
  for (let i = from; i < to; i++) {
    const t = (i - from) / length;
    const f = 2 * Math.sin((Math.PI * Math.min(SAMPLE_RATE / 6, centre(t))) / SAMPLE_RATE);
    const white = random.next() * 2 - 1;
    low += f * band;
    const high = white - low - 0.5 * band;
    band += f * high;
    out[i] = (out[i] as number) + band * level(t);
  }
}

function impact(out: Float32Array, at: number, random: Random): void {
  const from = Math.round(at * SAMPLE_RATE);
  const to = Math.min(out.length, from + Math.round(1.6 * SAMPLE_RATE));
  let phase = 0;
  for (let i = from; i < to; i++) {
    const t = (i - from) / SAMPLE_RATE;
    phase += (38 + 90 * Math.exp(-t / 0.08)) / SAMPLE_RATE;
    out[i] = (out[i] as number) + Math.sin(2 * Math.PI * phase) * Math.exp(-t / 0.45) * 0.9;
  }
  sweptNoise(
    out,
    from,
    Math.min(out.length, from + Math.round(0.5 * SAMPLE_RATE)),
    random,
    (t) => 3000 - 2500 * t,
    (t) => 0.9 * Math.exp(-t * 8),
  );
}

function riser(out: Float32Array, from: number, to: number, random: Random): void {
  sweptNoise(
    out,
    from,
    to,
    random,
    (t) => 200 + 6000 * t * t,
    (t) => 0.1 + 0.6 * t * t,
  );
  let phase = 0;
  for (let i = from; i < to; i++) {
    const t = (i - from) / (to - from);
    phase += (110 * 2 ** (2 * t)) / SAMPLE_RATE;
    out[i] = (out[i] as number) + (2 * (phase % 1) - 1) * 0.08 * t;
  }
}

function whoosh(out: Float32Array, from: number, to: number, random: Random): void {
  sweptNoise(
    out,
    from,
    to,
    random,
    (t) => 300 + 3500 * Math.sin(Math.PI * t),
    (t) => Math.sin(Math.PI * t) ** 2,
  );
}

function ambience(out: Float32Array, random: Random, rainy: boolean): void {
  const slow = random.range(0.05, 0.15);
  sweptNoise(
    out,
    0,
    out.length,
    random,
    (t) => 500 + 300 * Math.sin(2 * Math.PI * slow * t * (out.length / SAMPLE_RATE)),
    () => 0.35,
  );
  // A low drone of two close sines breathes under the noise; rain adds scattered drops.
  const base = random.pick([55, 65.4, 73.4]);
  for (let i = 0; i < out.length; i++) {
    const t = i / SAMPLE_RATE;
    out[i] = (out[i] as number) + 0.12 * (Math.sin(2 * Math.PI * base * t) + Math.sin(2 * Math.PI * base * 1.503 * t));
    if (rainy && random.chance(0.0015)) out[i] = (out[i] as number) + random.range(-0.5, 0.5);
  }
}

function blip(out: Float32Array, at: number): void {
  const from = Math.round(at * SAMPLE_RATE);
  const to = Math.min(out.length, from + Math.round(0.25 * SAMPLE_RATE));
  let phase = 0;
  for (let i = from; i < to; i++) {
    const t = (i - from) / SAMPLE_RATE;
    phase += (1800 - 1200 * Math.min(1, t / 0.2)) / SAMPLE_RATE;
    out[i] = (out[i] as number) + Math.sin(2 * Math.PI * phase) * Math.exp(-t / 0.06) * 0.7;
  }
}

/**
 * A sound effect of `seconds` made from the kinds the prompt names (a whoosh with a closing
 * impact when it names none): ambiences fill the length, a riser builds to three quarters of
 * it where an impact lands, whooshes pass through the middle, blips sit at the start. Mono.
 */
export function renderSoundEffect(
  prompt: string,
  seconds: number,
  random: Random,
): { sound: Float32Array; kinds: EffectKind[] } {
  const named = effectKinds(prompt);
  const kinds: EffectKind[] = named.length ? named : ['whoosh', 'impact'];
  const out = new Float32Array(Math.round(seconds * SAMPLE_RATE));
  const end = out.length;
  const hitAt = kinds.includes('riser')
    ? seconds * 0.75
    : Math.min(seconds * 0.5, 0.05 + (kinds.includes('whoosh') ? seconds * 0.5 : 0));
  for (const kind of kinds) {
    const layer = random.fork(kind);
    switch (kind) {
      case 'impact':
        impact(out, hitAt, layer);
        break;
      case 'riser':
        riser(out, 0, Math.round(hitAt * SAMPLE_RATE), layer);
        break;
      case 'whoosh':
        whoosh(out, Math.round(end * 0.1), Math.round(end * (kinds.includes('impact') ? 0.5 : 0.9)), layer);
        break;
      case 'ambience':
        ambience(out, layer, /\brain|storm\b/i.test(prompt));
        break;
      case 'blip':
        blip(out, 0.02);
        break;
    }
  }
  return { sound: out, kinds };
}
