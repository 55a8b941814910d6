/**
 * Mends MIDI parts that were stored with note times in seconds instead of beats (older AI MIDI
 * results). Such a part gives itself away: its notes end near the clip's length in seconds,
 * although the clip spans many more beats than seconds. Only clearly suspect parts are touched:
 * those named "AI MIDI", and multi-track results (one part per track, all from 0 with the same
 * length) when every part of the set is suspect.
 */
import { isFiniteNumber } from '../model/defaults';
import { TempoMap } from '../model/tempoMap';
import type { Clip, MidiNote, TempoChange, Track } from '../model/types';

export const AI_MIDI_CLIP_NAME = 'AI MIDI';

const MIN_BEATS_PER_SECOND_RATIO = 1.25;
const LAST_NOTE_END_RANGE = { min: 0.85, max: 1.02 };
const AT_ZERO_SECONDS = 1e-6;
const MIN_NOTE_BEATS = 0.001;

export interface MidiTimingRepair {
  tracks: Track[];
  /** Per converted part: the track's name for "AI MIDI" parts, else the clip's name. */
  convertedNames: string[];
}

function hasNotes(clip: Clip): clip is Clip & { midiNotes: MidiNote[] } {
  return Array.isArray(clip.midiNotes) && clip.midiNotes.length > 0;
}

function isSuspect(clip: Clip, map: TempoMap): boolean {
  if (!hasNotes(clip) || clip.generated !== undefined) return false;
  const { duration, startTime } = clip;
  if (!isFiniteNumber(duration) || duration <= 0 || !isFiniteNumber(startTime)) return false;
  const s = Math.max(0, startTime);
  const beats = map.secToBeat(s + duration) - map.secToBeat(s);
  if (beats < MIN_BEATS_PER_SECOND_RATIO * duration) return false;
  const lastEnd = Math.max(...clip.midiNotes.map((n) => n.startTime + n.duration));
  return lastEnd >= LAST_NOTE_END_RANGE.min * duration && lastEnd <= LAST_NOTE_END_RANGE.max * duration;
}

const micro = (beats: number) => Math.round(beats * 1e6) / 1e6;

function toBeats(clip: Clip & { midiNotes: MidiNote[] }, map: TempoMap): Clip {
  const s = Math.max(0, clip.startTime);
  const b0 = map.secToBeat(s);
  const beatOf = (seconds: number) => micro(map.secToBeat(s + seconds) - b0);
  return {
    ...clip,
    midiNotes: clip.midiNotes.map((note) => {
      const start = beatOf(note.startTime);
      const end = beatOf(note.startTime + note.duration);
      return { ...note, startTime: start, duration: Math.max(MIN_NOTE_BEATS, end - start) };
    }),
  };
}

/** Clips of multi-track results: each track's only note clip, starting at 0, grouped by length. */
function suspectGroups(tracks: readonly Track[], map: TempoMap): Set<Clip> {
  const groups = new Map<number, Clip[]>();
  for (const track of tracks) {
    const candidates = track.clips.filter(
      (c) => hasNotes(c) && Math.abs(c.startTime) <= AT_ZERO_SECONDS && isFiniteNumber(c.duration) && c.duration > 0,
    );
    const only = candidates.length === 1 ? candidates[0] : undefined;
    if (!only) continue;
    const key = Math.round(only.duration * 1000);
    groups.set(key, [...(groups.get(key) ?? []), only]);
  }
  const chosen = new Set<Clip>();
  for (const group of groups.values()) {
    if (group.length >= 2 && group.every((c) => isSuspect(c, map))) group.forEach((c) => chosen.add(c));
  }
  return chosen;
}

/** Converts the suspect parts to beats with the project's tempo map; everything else is kept as is. */
export function repairMidiTiming(
  tracks: readonly Track[],
  bpm: number,
  tempoChanges: readonly TempoChange[] = [],
): MidiTimingRepair {
  const map = new TempoMap(bpm, tempoChanges);
  const grouped = suspectGroups(tracks, map);
  const convertedNames: string[] = [];
  const repaired = tracks.map((track) => {
    let changed = false;
    const clips = track.clips.map((clip) => {
      const named = clip.name === AI_MIDI_CLIP_NAME;
      if (!hasNotes(clip) || !((named && isSuspect(clip, map)) || grouped.has(clip))) return clip;
      changed = true;
      convertedNames.push(named ? track.name : clip.name);
      return toBeats(clip, map);
    });
    return changed ? { ...track, clips } : track;
  });
  return { tracks: repaired, convertedNames };
}
