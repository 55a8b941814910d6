/** Which notes of a MIDI clip sound, when and how loud: the arithmetic of a clip render, apart from nodes. */

export interface ClipNote {
  pitch: number;
  /** Beats from the clip start. */
  startTime: number;
  /** Beats. */
  duration: number;
  velocity?: number;
  muted?: boolean;
}

export interface ClipTiming {
  /** Timeline seconds where the clip starts. */
  clipStartTime: number;
  /** Seconds; not positive means unbounded. */
  clipDuration: number;
  /** 0–4, default 1. */
  clipVolume?: number;
  secondsPerBeat?: number;
  /** A tempo map's beat → seconds from the clip start, when the tempo changes. */
  beatToSec?: (beat: number) => number;
  loopEnabled?: boolean;
  loopStart?: number;
  loopEnd?: number;
  /** Timeline seconds playback starts from. */
  startTime: number;
  /** Audio-clock time of `startTime`. */
  audioAnchor: number;
}

/** One sounding note on the audio clock. */
export interface NoteEvent {
  pitch: number;
  velocity: number;
  /** Clip volume × (velocity ÷ 127)². */
  gain: number;
  at: number;
  /** Seconds. */
  duration: number;
}

export const MAX_NOTES = 20_000;
export const MAX_REPEATS = 256;
const SHORTEST_WINDOW_BEATS = 1 / 64;
const EDGE = 1e-6;

/** A looped clip's notes repeated across its length, cut to the loop window; otherwise the notes as they are. */
export function unrollLoop(
  notes: readonly ClipNote[],
  lengthBeats: number,
  loop?: { start: number; end: number },
): ClipNote[] {
  if (!loop) return [...notes];
  const start = Math.max(0, loop.start);
  const end = Math.min(loop.end, lengthBeats);
  const window = end - start;
  if (!(window > SHORTEST_WINDOW_BEATS)) return [...notes];
  const inside = notes.filter((note) => note.startTime >= start - EDGE && note.startTime < end - EDGE);
  const repeats = Math.min(MAX_REPEATS, Math.ceil((lengthBeats - start) / window));
  const unrolled: ClipNote[] = [];
  for (let r = 0; r < repeats; r++) {
    for (const note of inside) {
      const at = note.startTime + r * window;
      if (at >= lengthBeats) continue;
      unrolled.push({ ...note, startTime: at, duration: Math.min(note.duration, end - note.startTime) });
    }
  }
  return unrolled;
}

/** The notes of a clip that sound from the play position on, on the audio clock; none when nothing can. */
export function clipNoteEvents(notes: readonly ClipNote[], timing: ClipTiming): NoteEvent[] {
  const volume = Math.min(4, Math.max(0, timing.clipVolume ?? 1));
  const { clipStartTime, startTime, audioAnchor } = timing;
  if (notes.length === 0 || volume === 0 || ![clipStartTime, startTime, audioAnchor].every(Number.isFinite)) return [];
  const secondsPerBeat = timing.secondsPerBeat ?? 0.5;
  const lengthBeats = timing.clipDuration > 0 ? timing.clipDuration / secondsPerBeat : Infinity;
  const clipEnd = timing.clipDuration > 0 ? clipStartTime + timing.clipDuration : Infinity;
  const loop = timing.loopEnabled ? { start: timing.loopStart ?? 0, end: timing.loopEnd ?? lengthBeats } : undefined;
  const toSeconds = (beat: number) =>
    clipStartTime + (timing.beatToSec ? timing.beatToSec(beat) : beat * secondsPerBeat);
  const events: NoteEvent[] = [];
  for (const note of unrollLoop(notes, lengthBeats, loop)) {
    if (events.length >= MAX_NOTES) break;
    if (note.muted || !Number.isFinite(note.startTime) || !(note.duration > 0) || !Number.isFinite(note.pitch))
      continue;
    const velocity = Math.min(127, Math.max(0, note.velocity ?? 100));
    const gain = volume * (velocity / 127) ** 2;
    if (gain === 0) continue;
    const start = toSeconds(note.startTime);
    const end = Math.min(toSeconds(note.startTime + note.duration), clipEnd);
    if (end <= startTime) continue;
    const sounding = Math.max(start, startTime);
    if (end - sounding <= 0.001) continue;
    events.push({
      pitch: Math.min(127, Math.max(0, note.pitch)),
      velocity,
      gain,
      at: audioAnchor + (sounding - startTime),
      duration: end - sounding,
    });
  }
  return events;
}
