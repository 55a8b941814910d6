// Generated impulse responses: the convolver reverb's noise tails, the gated reverb's cut copy and
// the amp simulator's cabinet. Pure arithmetic on Float32Arrays; the nodes are made elsewhere.
import { clamp } from '../math.ts';

/** Mulberry32: a small seeded generator, so every build of an impulse is bit-identical. */
export function mulberry32(seed: number): () => number {
  let state = seed >>> 0 || 1;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

export interface ImpulseShape {
  roomSize: number;
  decay: number;
  type: number;
}

export function normaliseImpulseShape(shape: Partial<ImpulseShape>): ImpulseShape {
  const finite = (v: number | undefined, d: number) => (typeof v === 'number' && Number.isFinite(v) ? v : d);
  return {
    roomSize: clamp(finite(shape.roomSize, 2), 0.05, 5),
    decay: clamp(finite(shape.decay, 2), 0.1, 10),
    type: Math.round(clamp(finite(shape.type, 0), 0, 3)),
  };
}

export function impulseKey({ roomSize, decay, type }: ImpulseShape, sampleRate: number): string {
  return [roomSize, decay, type, sampleRate].join('-');
}

/** The two channels of a room (0), hall (1), plate (2) or spring (3) impulse. */
export function impulseChannels({ roomSize, decay, type }: ImpulseShape, sampleRate: number): Float32Array[] {
  const frames = Math.max(1, Math.floor(sampleRate * roomSize));
  return [0, 1].map((d) => {
    const random = mulberry32(Math.round(roomSize * 997) + Math.round(decay * 131) + type * 31 + sampleRate + d * 7919);
    const out = new Float32Array(frames);
    let g = 0;
    for (let v = 0; v < frames; v++) {
      const t = v / frames;
      let k = (1 - t) ** decay;
      let w = 2 * random() - 1;
      if (type === 0) {
        g += (w - g) * (0.6 - 0.35 * t);
        w = 1.6 * g;
      } else if (type === 1) {
        if (t < 0.06) k *= t / 0.06;
        g += (w - g) * (0.35 - 0.3 * t);
        w = 2.2 * g;
      } else if (type === 2) {
        k = (1 - t) ** (1.25 * decay);
        w -= 0.5 * g;
        g = w;
      } else {
        w =
          0.25 * w +
          0.75 * (Math.sin(2 * Math.PI * (1400 + 220 * Math.sin(9 * t)) * t) + 0.5 * Math.sin(2 * Math.PI * 2600 * t));
        k = (1 - t) ** (0.8 * decay);
      }
      out[v] = w * k;
    }
    return out;
  });
}

/** A private copy of an impulse cut after `holdSeconds`, its last 3 ms faded out. */
export function gatedImpulse(
  channels: readonly Float32Array[],
  holdSeconds: number,
  sampleRate: number,
): Float32Array[] {
  const length = channels[0]?.length ?? 1;
  const p = Math.max(1, Math.min(length, Math.floor(sampleRate * holdSeconds)));
  const fade = Math.min(Math.floor(0.003 * sampleRate), Math.floor(p / 4));
  return channels.map((channel) => {
    const out = channel.slice(0, p);
    for (let w = p - fade + 1; w < p; w++) out[w] = out[w]! * ((p - w) / fade);
    return out;
  });
}

/** The amp simulator's cabinet: filtered, decaying noise, brighter with more presence, peak 1. */
export function cabinetImpulse(presence: number, sampleRate: number): Float32Array[] {
  const frames = Math.max(1, Math.floor(0.04 * sampleRate));
  const coefficient = clamp(0.05 + 0.5 * presence, 0.05, 0.9);
  const channels = [0, 1].map((r) => {
    const random = mulberry32(Math.round(presence * 10007) + sampleRate + r * 7919);
    const out = new Float32Array(frames);
    let s = 0;
    for (let l = 0; l < frames; l++) {
      s += coefficient * ((2 * random() - 1) * (1 - l / frames) ** 3 - s);
      out[l] = s;
    }
    return out;
  });
  let peak = 0;
  for (const channel of channels) for (const v of channel) peak = Math.max(peak, Math.abs(v));
  if (peak > 0)
    for (const channel of channels) for (let i = 0; i < channel.length; i++) channel[i] = channel[i]! / peak;
  return channels;
}
