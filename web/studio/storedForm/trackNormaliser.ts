/**
 * The first pass over a stored `tracks` column: whatever another client or an older studio wrote,
 * the result is a list of at most 32 well-formed tracks. The rules for the fields every track has
 * come first; the model's reader then checks the rest.
 */
import { MAX_TRACKS, isFiniteNumber } from '../model/defaults';
import { isRecord } from '../../services/readers';
import { readTrack } from '../model/read';
import type { Track } from '../model/types';
import { clamp } from '../../audio/math';

export const STORED_TRACK_DEFAULTS = { name: 'Track', type: 'audio', color: '#3B82F6', volume: 1, pan: 0 };
const STORED_VOLUME = { min: 0, max: 4 };

/** Inline audio longer than this is not kept inside the project row. */
export const INLINE_AUDIO_LIMIT = 100_000;

export interface NormalisedTracks {
  tracks: Track[];
  warnings: string[];
}

const listOrEmpty = (value: unknown) => (Array.isArray(value) ? value : []);

function normaliseTrack(raw: Record<string, unknown>, index: number): Track {
  return readTrack(
    {
      ...raw,
      name: typeof raw.name === 'string' ? raw.name : STORED_TRACK_DEFAULTS.name,
      type: raw.type ?? STORED_TRACK_DEFAULTS.type,
      color: typeof raw.color === 'string' && raw.color.trim() ? raw.color : STORED_TRACK_DEFAULTS.color,
      volume: isFiniteNumber(raw.volume)
        ? clamp(raw.volume, STORED_VOLUME.min, STORED_VOLUME.max)
        : STORED_TRACK_DEFAULTS.volume,
      pan: isFiniteNumber(raw.pan) ? clamp(raw.pan, -1, 1) : STORED_TRACK_DEFAULTS.pan,
      muted: Boolean(raw.muted),
      solo: Boolean(raw.solo),
      armed: Boolean(raw.armed),
      effects: listOrEmpty(raw.effects),
      clips: listOrEmpty(raw.clips),
      automationLanes: listOrEmpty(raw.automationLanes),
    },
    index,
  );
}

/** Tracks from a stored column; entries that are not objects are skipped, more than 32 trimmed. */
export function normaliseStoredTracks(value: unknown): NormalisedTracks {
  const raw = Array.isArray(value) ? value.filter(isRecord) : [];
  const warnings = raw.length > MAX_TRACKS ? [`Project had ${raw.length} tracks — trimmed to ${MAX_TRACKS}.`] : [];
  return { tracks: raw.slice(0, MAX_TRACKS).map(normaliseTrack), warnings };
}

export interface InlineAudioClip {
  trackId: string;
  clipId: string;
  url: string;
}

/** Clips whose audio is an inline "data:audio/" address too long to keep in the row. */
export function oversizedInlineAudio(tracks: readonly Track[]): InlineAudioClip[] {
  return tracks.flatMap((track) =>
    track.clips
      .filter((clip) => clip.audioUrl?.startsWith('data:audio/') && clip.audioUrl.length > INLINE_AUDIO_LIMIT)
      .map((clip) => ({ trackId: track.id, clipId: clip.id, url: clip.audioUrl as string })),
  );
}
