import { generateId } from '../ids';
import { sanitizeTempo } from '../tempo';
import {
  CLIP_NAME_DEFAULT,
  CLIP_NUMBERS,
  LANE_COLORS,
  PROJECT_DEFAULTS,
  TRACK_NAME_DEFAULT,
  TRACK_NUMBERS,
  TRACK_PALETTE,
  clampNumber,
} from './defaults';
import type { AutomationLane, Clip, Project, Track, TrackType } from './types';

const UNSAVED_PROJECT = 'studio-project';

/** The id a project goes by until its first save gives it its row's. */
export function createUnsavedProjectId(): string {
  return generateId(UNSAVED_PROJECT);
}

/** Whether an id names a project that has never been written (so it has no row). */
export function isUnsavedProjectId(id: string): boolean {
  return id.startsWith(`${UNSAVED_PROJECT}-`);
}

export function createDefaultProject(): Project {
  return {
    name: PROJECT_DEFAULTS.name,
    bpm: PROJECT_DEFAULTS.bpm,
    timeSignature: [...PROJECT_DEFAULTS.timeSignature],
    length: PROJECT_DEFAULTS.length,
    masterVolume: PROJECT_DEFAULTS.masterVolume,
    masterEffects: [],
    tracks: [],
    loopRegion: null,
  };
}

/** The Volume and Pan lanes every audio track starts with. */
export function defaultAutomationLanes(type: TrackType): AutomationLane[] {
  if (type !== 'audio') return [];
  return [
    {
      id: generateId('lane'),
      parameter: 'volume',
      label: 'Volume',
      points: [],
      enabled: true,
      visible: true,
      color: LANE_COLORS.volume,
      min: 0,
      max: 1,
    },
    {
      id: generateId('lane'),
      parameter: 'pan',
      label: 'Pan',
      points: [],
      enabled: true,
      visible: false,
      color: LANE_COLORS.pan,
      min: -1,
      max: 1,
    },
  ];
}

/** A lane made when automation is first written to a parameter that has none. */
export function createAutomationLane(parameter: string, label: string): AutomationLane {
  const pan = parameter === 'pan';
  return {
    id: generateId('lane'),
    parameter,
    label,
    points: [],
    enabled: true,
    visible: true,
    color: LANE_COLORS.onDemand,
    min: pan ? -1 : 0,
    max: 1,
  };
}

/** The fields actually given: an explicit `undefined` counts as missing, not as a value. */
function given<T extends object>(fields: Partial<T>): Partial<T> {
  return Object.fromEntries(Object.entries(fields).filter(([, value]) => value !== undefined)) as Partial<T>;
}

/** A track with every missing field defaulted; optional fields stay absent unless given. */
export function createTrack(input: Partial<Track> = {}): Track {
  const fields = given(input);
  const type = fields.type ?? 'audio';
  const track: Track = {
    name: TRACK_NAME_DEFAULT,
    color: TRACK_PALETTE[0],
    muted: false,
    solo: false,
    armed: false,
    frozen: false,
    effects: [],
    clips: [],
    automationLanes: fields.automationLanes ?? defaultAutomationLanes(type),
    ...fields,
    id: fields.id ?? generateId(type === 'bus' ? 'bus' : 'track'),
    type,
    volume: clampNumber(fields.volume, TRACK_NUMBERS.volume),
    pan: clampNumber(fields.pan, TRACK_NUMBERS.pan),
  };
  if (type === 'bus') track.busInputIds = fields.busInputIds ?? [];
  else delete track.busInputIds;
  return track;
}

/** A clip with every given field kept and the timing, gain and fade numbers clamped. */
export function createClip(input: Partial<Clip> = {}): Clip {
  const fields = given(input);
  return {
    muted: false,
    locked: false,
    loopEnabled: false,
    ...fields,
    id: fields.id ?? generateId('clip'),
    name: fields.name ?? CLIP_NAME_DEFAULT,
    color: fields.color ?? TRACK_PALETTE[0],
    startTime: clampNumber(fields.startTime, CLIP_NUMBERS.startTime),
    duration: clampNumber(fields.duration, CLIP_NUMBERS.duration),
    volume: clampNumber(fields.volume, CLIP_NUMBERS.volume),
    fadeIn: clampNumber(fields.fadeIn, CLIP_NUMBERS.fadeIn),
    fadeOut: clampNumber(fields.fadeOut, CLIP_NUMBERS.fadeOut),
  };
}

/** The tempo every derived calculation uses. */
export function projectTempo(project: Pick<Project, 'bpm'>): number {
  return sanitizeTempo(project.bpm);
}
