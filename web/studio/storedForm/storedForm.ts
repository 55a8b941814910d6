/**
 * The project as one row of the `projects` table and back. The row keeps the tracks (a fixed set
 * of fields per track) and the project-wide settings as two JSON columns; the arrangement length
 * is stored in milliseconds. Everything else about a project lives only in the open session and
 * in the JSON export.
 */
import { PROJECT_DEFAULTS, isFiniteNumber } from '../model/defaults';
import { isRecord } from '../../services/readers';
import { readProject } from '../model/read';
import type { LoopRegion, Project, Track } from '../model/types';
import { mapTrackUrls, toPublicForm } from '../media/mediaUrls';

export const STORED_TRACK_FIELDS = [
  'id',
  'name',
  'type',
  'color',
  'volume',
  'pan',
  'muted',
  'solo',
  'armed',
  'effects',
  'clips',
  'automationLanes',
  'trim',
  'stereoWidth',
  'linkedTrackId',
  'busInputIds',
  'sendRouting',
  'instrument',
  // Routing and the strip's EQ: without them a reload would play a bus without its members.
  'groupId',
  'parentFolderId',
  'vcaGroupId',
  'eq',
] as const satisfies readonly (keyof Track)[];

export const STORED_SETTINGS_KEYS = [
  'timeSignature',
  'masterVolume',
  'masterEffects',
  'masterEq',
  'markers',
  'snapGrid',
  'loopRegion',
  'tempoSync',
  'clickPattern',
  'countIn',
  'tempoChanges',
  'timeSignatureChanges',
  'memoryLocations',
  'trackGroups',
  'scenes',
  'sessionQuantize',
  'cueMixes',
  'controlRoom',
  'mixerScenes',
  'soloDefeatsMute',
  'notes',
  'artist',
  'genre',
] as const satisfies readonly (keyof Project)[];

/** A `duration` column left empty: 30 seconds. */
export const DEFAULT_STORED_DURATION_MS = 30_000;
/** Below one second in milliseconds, a stored duration was written in seconds (the project list writes 30). */
const DURATION_SECONDS_BELOW = 1000;
/** Above the largest gain the model allows, a stored master volume is a percentage (the project list writes 75). */
const MASTER_VOLUME_PERCENT_ABOVE = 4;

export type StoredTrack = Pick<Track, (typeof STORED_TRACK_FIELDS)[number]>;

/** The columns a save writes (besides `updated_at` and, for a new row, the owner). */
export interface ProjectRowFields {
  name: string;
  bpm: number;
  key: string | null;
  duration: number;
  tracks: StoredTrack[];
  settings: Record<(typeof STORED_SETTINGS_KEYS)[number], unknown>;
  description: string | null;
}

/** The stored tracks: the listed fields only, every clip and take address in public form. */
export function storedTracks(tracks: readonly Track[]): StoredTrack[] {
  return mapTrackUrls(tracks, toPublicForm).map((track) => {
    const stored: Record<string, unknown> = {};
    for (const field of STORED_TRACK_FIELDS) if (track[field] !== undefined) stored[field] = track[field];
    return stored as StoredTrack;
  });
}

/** Row columns of a project; `loopRegion` is the transport's (the project's own when none is given). */
export function projectToRow(project: Project, loopRegion: LoopRegion | null = project.loopRegion): ProjectRowFields {
  const settings = Object.fromEntries(
    STORED_SETTINGS_KEYS.map((key) => [key, key === 'loopRegion' ? loopRegion : (project[key] ?? null)]),
  ) as ProjectRowFields['settings'];
  return {
    name: project.name,
    bpm: project.bpm,
    key: project.key ?? null,
    duration: project.length * 1000,
    tracks: storedTracks(project.tracks),
    settings,
    description: project.description?.trim() ? project.description : null,
  };
}

/**
 * The stored master volume as a linear gain: missing, zero, negative or not finite → 0.8; above 4
 * it was written as a percentage (75 → 0.75); the project reader then clamps it to 0–4.
 */
export function readStoredMasterVolume(value: unknown): number {
  if (!isFiniteNumber(value) || value <= 0) return PROJECT_DEFAULTS.masterVolume;
  return value > MASTER_VOLUME_PERCENT_ABOVE ? value / 100 : value;
}

/** Numeric columns may arrive as numbers or as decimal text. */
function columnNumber(value: unknown): number | undefined {
  const n = typeof value === 'string' && value.trim() !== '' ? Number(value) : value;
  return isFiniteNumber(n) ? n : undefined;
}

/**
 * The stored arrangement length in seconds: milliseconds (length × 1000), 30 s when missing or not
 * positive; a value below 1000 was written in seconds.
 */
export function readStoredDuration(value: unknown): number {
  const stored = columnNumber(value);
  if (stored === undefined || stored <= 0) return DEFAULT_STORED_DURATION_MS / 1000;
  return isStoredInSeconds(value) ? stored : stored / 1000;
}

/** Whether a stored duration was written in seconds, so the next save should rewrite it in milliseconds. */
export function isStoredInSeconds(value: unknown): boolean {
  const stored = columnNumber(value);
  return stored !== undefined && stored > 0 && stored < DURATION_SECONDS_BELOW;
}

/**
 * The open project built from a row whose tracks have already been normalised and repaired.
 * `loopRegion` is the transport's normalised value of the stored one.
 */
export function rowToProject(row: Record<string, unknown>, tracks: Track[], loopRegion: LoopRegion | null): Project {
  const settings = isRecord(row.settings) ? row.settings : {};
  const bpm = columnNumber(row.bpm);
  const project = readProject({
    ...settings,
    name: row.name,
    bpm: bpm !== undefined && bpm > 0 ? bpm : PROJECT_DEFAULTS.bpm,
    length: readStoredDuration(row.duration),
    masterVolume: readStoredMasterVolume(settings.masterVolume),
    key: row.key,
    description: row.description,
    tracks: [],
  });
  return { ...project, tracks, loopRegion };
}
