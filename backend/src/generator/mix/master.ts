import { measureLoudness } from '../../../../web/audio/loudness/index.ts';

/** What the finished master aims at: streaming loudness with headroom for lossy encoders. */
export const MASTER_TARGET = { integratedLufs: -14, truePeakDbtp: -1 } as const;

/** How the master came out. */
export interface MasterReadout {
  integratedLufs: number;
  truePeakDbtp: number;
}

const LOOKAHEAD_SECONDS = 0.0015;
const RELEASE_SECONDS = 0.08;
const PASSES = 3;
/** Gain given beyond the loudness target before limiting, and the limiter ceiling's distance below the peak target (dB). */
const LIMITER_ALLOWANCE_DB = 0.5;
const CEILING_MARGIN_DB = 1;

function dbToGain(db: number): number {
  return 10 ** (db / 20);
}

/**
 * A look-ahead peak limiter, offline: the gain needed to keep every sample under `ceiling` is
 * taken as the minimum over a window around each sample, smoothed by a box of half that width
 * (so it still holds at the peak), and released exponentially. The channels share one gain, so
 * the stereo image stays put.
 */
function limit(channels: Float32Array[], sampleRate: number, ceiling: number): void {
  const frames = channels[0]?.length ?? 0;
  const needed = new Float32Array(frames);
  for (const channel of channels) {
    for (let i = 0; i < frames; i++) {
      const magnitude = Math.abs(channel[i] as number);
      if (magnitude > ceiling) needed[i] = Math.min(needed[i] || 1, ceiling / magnitude);
      else if (needed[i] === 0) needed[i] = 1;
    }
  }
  const reach = Math.max(1, Math.round(LOOKAHEAD_SECONDS * sampleRate));
  const lowest = slidingMinimum(needed, reach);
  const half = Math.max(1, reach >> 1);
  const release = 1 - Math.exp(-1 / (RELEASE_SECONDS * sampleRate));
  let sum = 0;
  for (let i = 0; i < Math.min(frames, half); i++) sum += lowest[i] as number;
  let gain = 1;
  for (let i = 0; i < frames; i++) {
    // Box average over [i − half, i + half), every member of which covers sample i's peak.
    const enter = i + half;
    const leave = i - half;
    if (enter < frames) sum += lowest[enter] as number;
    if (leave >= 0) sum -= lowest[leave] as number;
    const span = Math.min(frames, enter + 1) - Math.max(0, leave + 1);
    const smoothed = sum / span;
    gain = Math.min(smoothed, gain + (1 - gain) * release);
    needed[i] = gain;
  }
  for (const channel of channels)
    for (let i = 0; i < frames; i++) channel[i] = (channel[i] as number) * (needed[i] as number);
}

/** The minimum of `values` over [i − reach, i + reach] for every i (monotonic deque, linear time). */
function slidingMinimum(values: Float32Array, reach: number): Float32Array {
  const out = new Float32Array(values.length);
  const deque = new Int32Array(values.length);
  let head = 0;
  let tail = 0;
  let next = 0;
  for (let i = 0; i < values.length; i++) {
    for (; next < values.length && next <= i + reach; next++) {
      while (tail > head && (values[deque[tail - 1] as number] as number) >= (values[next] as number)) tail--;
      deque[tail++] = next;
    }
    while ((deque[head] as number) < i - reach) head++;
    out[i] = values[deque[head] as number] as number;
  }
  return out;
}

function scale(channels: Float32Array[], gain: number, from: readonly Float32Array[] = channels): void {
  channels.forEach((channel, c) => {
    const source = from[c] as Float32Array;
    for (let i = 0; i < channel.length; i++) channel[i] = (source[i] as number) * gain;
  });
}

/**
 * Masters a mix in place to the target: gain to the integrated loudness (a little over, for what
 * the limiter will take), the limiter under a ceiling below the peak target, then one measurement
 * and a plain gain for the rest. A plain gain moves loudness and true peak by exactly its own
 * decibels, so the result needs no further measurement; only when the rest would push the true
 * peak over its target is the limiter run again, harder.
 */
export function master(mix: Float32Array[], sampleRate: number): MasterReadout {
  const dry = mix.map((channel) => channel.slice());
  const raw = measureLoudness(mix, sampleRate);
  if (!Number.isFinite(raw.integrated)) return { integratedLufs: -Infinity, truePeakDbtp: raw.truePeak };
  let gainDb = MASTER_TARGET.integratedLufs - raw.integrated + LIMITER_ALLOWANCE_DB;
  let ceilingDb = MASTER_TARGET.truePeakDbtp - CEILING_MARGIN_DB;
  for (let pass = 0; ; pass++) {
    scale(mix, dbToGain(gainDb), dry);
    limit(mix, sampleRate, dbToGain(ceilingDb));
    const limited = measureLoudness(mix, sampleRate);
    const rest = MASTER_TARGET.integratedLufs - limited.integrated;
    const headroom = MASTER_TARGET.truePeakDbtp - limited.truePeak;
    if (rest <= headroom || pass === PASSES - 1) {
      // On the last pass the peak target wins over loudness: never over −1 dBTP.
      const finalDb = Math.min(rest, headroom - 0.01);
      scale(mix, dbToGain(finalDb));
      return { integratedLufs: limited.integrated + finalDb, truePeakDbtp: limited.truePeak + finalDb };
    }
    gainDb += rest + 0.2;
    ceilingDb -= Math.max(0.2, rest - headroom);
  }
}
