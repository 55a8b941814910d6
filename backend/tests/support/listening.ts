import meyda from 'meyda';
import MusicTempo from 'music-tempo';

/** Major and minor key profiles (Krumhansl and Kessler), from the tonic upwards. */
const MAJOR_PROFILE = [6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88];
const MINOR_PROFILE = [6.33, 2.68, 3.52, 5.38, 2.6, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17];
const NOTE_NAMES = ['C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B'];
const FRAME = 4096;
// The package's types describe an ES module but its entry is CommonJS: the default import is the object itself.
const Meyda = meyda as unknown as typeof meyda.default;

export function monoOf(channels: Float32Array[]): Float32Array {
  const mono = new Float32Array(channels[0]!.length);
  for (const channel of channels) for (let i = 0; i < mono.length; i++) mono[i]! += channel[i]! / channels.length;
  return mono;
}

/**
 * Tempo from the onset envelope: the beats that music-tempo (Dixon's BeatRoot) tracks, fitted by
 * least squares against their beat numbers, in beats per minute. Its own figure comes from beat
 * intervals on a 10 ms grid (about 2.5 % apart at 160 bpm); the fit over the whole song is finer.
 */
export function estimateTempo(mono: Float32Array): number {
  const { beats } = new MusicTempo(mono);
  const intervals = beats.slice(1).map((t, i) => t - beats[i]!);
  const period = intervals.sort((a, b) => a - b)[Math.floor(intervals.length / 2)]!;
  const numbers = beats.map((t) => Math.round((t - beats[0]!) / period));
  const n = beats.length;
  const meanX = numbers.reduce((s, x) => s + x, 0) / n;
  const meanY = beats.reduce((s, y) => s + y, 0) / n;
  let sxy = 0;
  let sxx = 0;
  beats.forEach((y, i) => {
    sxy += (numbers[i]! - meanX) * (y - meanY);
    sxx += (numbers[i]! - meanX) ** 2;
  });
  return 60 / (sxy / sxx);
}

/** Whether `estimated` is within `tolerance` of `asked`, or of its double or half. */
export function tempoMatches(estimated: number, asked: number, tolerance = 0.02): boolean {
  return [asked, asked * 2, asked / 2].some((t) => Math.abs(estimated - t) <= t * tolerance);
}

function correlation(a: readonly number[], b: readonly number[]): number {
  const mean = (v: readonly number[]) => v.reduce((s, x) => s + x, 0) / v.length;
  const ma = mean(a);
  const mb = mean(b);
  let num = 0;
  let da = 0;
  let db = 0;
  a.forEach((x, i) => {
    const y = b[i]!;
    num += (x - ma) * (y - mb);
    da += (x - ma) ** 2;
    db += (y - mb) ** 2;
  });
  return num / Math.sqrt(da * db);
}

/** The key whose profile best matches the summed chroma (meyda) of the signal, as "A Minor". */
export function estimateKey(mono: Float32Array, sampleRate: number): string {
  Meyda.sampleRate = sampleRate;
  Meyda.bufferSize = FRAME;
  const chroma = new Array<number>(12).fill(0);
  for (let at = 0; at + FRAME <= mono.length; at += FRAME) {
    const frame = mono.slice(at, at + FRAME);
    Meyda.extract(['chroma'], frame)?.chroma?.forEach((v, i) => (chroma[i]! += Number.isFinite(v) ? v : 0));
  }
  let best = { name: '', score: -Infinity };
  for (let tonic = 0; tonic < 12; tonic++) {
    for (const [mode, profile] of [
      ['Major', MAJOR_PROFILE],
      ['Minor', MINOR_PROFILE],
    ] as const) {
      const rotated = chroma.map((_, pc) => profile[(pc - tonic + 12) % 12]!);
      const score = correlation(chroma, rotated);
      if (score > best.score) best = { name: `${NOTE_NAMES[tonic]} ${mode}`, score };
    }
  }
  return best.name;
}
