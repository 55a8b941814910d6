/**
 * Readers that turn stored or received data (`unknown`) into project records. Numbers must be
 * finite (else the default), texts non-empty after trimming, lists and objects of the right kind;
 * out-of-range values are clamped, never rejected, so a damaged file still opens with everything
 * that can be kept. Fields whose shapes belong to other parts of the studio are kept when they
 * are objects or lists and checked by their owners.
 */
import { CURVE_KINDS } from '../../audio/clips/breakpoints';
import { FADE_SHAPES } from '../../audio/clips/fadeLaws';
import { WARP_MODES } from '../../audio/clips/types';
import { isRecord, readFlag, readList, readOneOf, readRecords, readText, type Fields } from '../../services/readers';
import { generateId } from '../ids';
import { sanitizeTempo } from '../tempo';
import {
  CLIP_NAME_DEFAULT,
  CLIP_NUMBERS,
  MARKER_COLOR,
  PROJECT_DEFAULTS,
  TRACK_NAME_DEFAULT,
  TRACK_NUMBERS,
  clampNumber,
  isFiniteNumber,
  paletteColor,
} from './defaults';
import { defaultAutomationLanes } from './factories';
import { usableMeterChanges, usableTempoChanges } from './tempoMap';
import type {
  AutomationLane,
  Clip,
  CurvePoint,
  EffectInsert,
  EqSettings,
  LoopRegion,
  Marker,
  MidiNote,
  Project,
  StoredRow,
  SendRoute,
  TempoChange,
  TimeSignatureChange,
  Track,
  TrackType,
} from './types';
import { clamp } from '../../audio/math';
import { readEq } from '../../audio/mixer/levels';
import { VOICE_NAMES } from '../../audio/voices/presets';

function text(value: unknown, fallback: string): string {
  return readText(value) ?? fallback;
}

function number(value: unknown, fallback: number, min = -Infinity, max = Infinity): number {
  return clampNumber(value, { fallback, min, max });
}

function optionalNumber(value: unknown, min = -Infinity, max = Infinity): number | undefined {
  return isFiniteNumber(value) ? clamp(value, min, max) : undefined;
}

/** Copies the fields that are objects or lists of the right kind, as other parts own their insides. */
function keepShapes(source: Fields, target: Fields, objects: readonly string[], lists: readonly string[]): void {
  for (const key of objects) if (isRecord(source[key])) target[key] = source[key];
  for (const key of lists) if (Array.isArray(source[key])) target[key] = source[key];
}

/** Drops keys whose value is undefined, so optional fields stay absent. */
function compact<T extends object>(record: T): T {
  return Object.fromEntries(Object.entries(record).filter(([, value]) => value !== undefined)) as T;
}

const TRACK_TYPES: readonly TrackType[] = ['audio', 'midi', 'bus', 'vca', 'folder'];

export function readCurve(value: unknown): CurvePoint[] {
  return readRecords(value)
    .filter((p) => isFiniteNumber(p.time) && isFiniteNumber(p.value))
    .map((p) => compact({ time: p.time as number, value: p.value as number, curve: readOneOf(p.curve, CURVE_KINDS) }))
    .sort((a, b) => a.time - b.time);
}

export function readMidiNote(raw: Fields): MidiNote | null {
  if (!isFiniteNumber(raw.startTime) || !isFiniteNumber(raw.duration) || raw.duration <= 0) return null;
  return compact({
    id: text(raw.id, generateId('note')),
    pitch: Math.round(number(raw.pitch, 60, 0, 127)),
    velocity: Math.round(number(raw.velocity, 100, 1, 127)),
    startTime: Math.max(0, raw.startTime),
    duration: raw.duration,
    channel: Math.round(number(raw.channel, 0, 0, 15)),
    muted: typeof raw.muted === 'boolean' ? raw.muted : undefined,
    mpe: isRecord(raw.mpe) ? (raw.mpe as MidiNote['mpe']) : undefined,
  });
}

export function readClip(raw: Fields, trackColor: string): Clip {
  const clip: Clip = compact({
    id: text(raw.id, generateId('clip')),
    name: text(raw.name, CLIP_NAME_DEFAULT),
    startTime: clampNumber(raw.startTime, CLIP_NUMBERS.startTime),
    duration: clampNumber(raw.duration, CLIP_NUMBERS.duration),
    offset: optionalNumber(raw.offset, 0),
    audioUrl: readText(raw.audioUrl),
    color: text(raw.color, trackColor),
    volume: clampNumber(raw.volume, CLIP_NUMBERS.volume),
    fadeIn: clampNumber(raw.fadeIn, CLIP_NUMBERS.fadeIn),
    fadeOut: clampNumber(raw.fadeOut, CLIP_NUMBERS.fadeOut),
    fadeInShape: readOneOf(raw.fadeInShape, FADE_SHAPES),
    fadeOutShape: readOneOf(raw.fadeOutShape, FADE_SHAPES),
    gainEnvelope: Array.isArray(raw.gainEnvelope) ? readCurve(raw.gainEnvelope) : undefined,
    muted: readFlag(raw.muted),
    locked: readFlag(raw.locked),
    loopEnabled: readFlag(raw.loopEnabled),
    loopStart: optionalNumber(raw.loopStart, 0),
    loopEnd: optionalNumber(raw.loopEnd, 0),
    originalDuration: optionalNumber(raw.originalDuration, 0),
    timeStretch: optionalNumber(raw.timeStretch, 0.1, 4),
    warpMode: readOneOf(raw.warpMode, WARP_MODES),
    originalBpm: isFiniteNumber(raw.originalBpm) && raw.originalBpm > 0 ? raw.originalBpm : undefined,
    pitchShift: optionalNumber(raw.pitchShift, -24, 24),
    reversed: typeof raw.reversed === 'boolean' ? raw.reversed : undefined,
    streaming: typeof raw.streaming === 'boolean' ? raw.streaming : undefined,
    midiNotes: Array.isArray(raw.midiNotes)
      ? readRecords(raw.midiNotes)
          .map(readMidiNote)
          .filter((n): n is MidiNote => n !== null)
      : undefined,
    takeId: readText(raw.takeId),
  });
  keepShapes(
    raw,
    clip as unknown as Fields,
    ['generated'],
    ['chordEvents', 'takes', 'comp', 'warpMarkers', 'transients'],
  );
  return clip;
}

export function readAutomationLane(raw: Fields): AutomationLane {
  const pan = raw.parameter === 'pan';
  const min = number(raw.min, pan ? -1 : 0);
  const max = number(raw.max, 1);
  return {
    id: text(raw.id, generateId('lane')),
    parameter: text(raw.parameter, 'volume'),
    label: text(raw.label, text(raw.parameter, 'Volume')),
    points: readCurve(raw.points).map((p) => ({ ...p, value: Math.min(Math.max(p.value, min), max) })),
    enabled: readFlag(raw.enabled, true),
    visible: readFlag(raw.visible, true),
    color: text(raw.color, '#22d3ee'),
    min,
    max,
  };
}

export function readEffectInsert(raw: Fields): EffectInsert {
  const parameters: Record<string, number | string> = {};
  if (isRecord(raw.parameters)) {
    for (const [name, value] of Object.entries(raw.parameters)) {
      if (isFiniteNumber(value) || typeof value === 'string') parameters[name] = value;
    }
  }
  const insert: EffectInsert = compact({
    id: text(raw.id, generateId('fx')),
    name: text(raw.name, text(raw.type, 'Effect')),
    type: text(raw.type, 'unknown'),
    enabled: readFlag(raw.enabled, true),
    parameters,
    wetGain: optionalNumber(raw.wetGain, 0, 1),
    dryGain: optionalNumber(raw.dryGain, 0, 1),
    latencySamples: optionalNumber(raw.latencySamples, 0),
    sidechainSourceTrackId: readText(raw.sidechainSourceTrackId),
    sidechainKeyListen: typeof raw.sidechainKeyListen === 'boolean' ? raw.sidechainKeyListen : undefined,
  });
  keepShapes(raw, insert as unknown as Fields, ['external'], ['dynamicBands']);
  return insert;
}

function readSend(raw: Fields): SendRoute | null {
  const targetTrackId = readText(raw.targetTrackId);
  if (!targetTrackId) return null;
  return { targetTrackId, amount: number(raw.amount, 0, 0), preFader: readFlag(raw.preFader) };
}

/** A stored EQ: each band finite and within ±12 dB (else flat); absent when not an object. */
function readStoredEq(value: unknown): EqSettings | undefined {
  return isRecord(value) ? readEq(value) : undefined;
}

export function readTrack(raw: Fields, index: number): Track {
  const type = readOneOf(raw.type, TRACK_TYPES) ?? 'audio';
  const color = text(raw.color, paletteColor(index));
  const track: Track = compact({
    id: text(raw.id, generateId(type === 'bus' ? 'bus' : 'track')),
    name: text(raw.name, TRACK_NAME_DEFAULT),
    type,
    color,
    volume: clampNumber(raw.volume, TRACK_NUMBERS.volume),
    pan: clampNumber(raw.pan, TRACK_NUMBERS.pan),
    muted: readFlag(raw.muted),
    solo: readFlag(raw.solo),
    armed: readFlag(raw.armed),
    frozen: readFlag(raw.frozen),
    effects: readRecords(raw.effects).map(readEffectInsert),
    clips: readRecords(raw.clips).map((clip) => readClip(clip, color)),
    automationLanes: Array.isArray(raw.automationLanes)
      ? readRecords(raw.automationLanes).map(readAutomationLane)
      : defaultAutomationLanes(type),
    busInputIds:
      type === 'bus' ? readList(raw.busInputIds).filter((id): id is string => typeof id === 'string') : undefined,
    sendRouting: Array.isArray(raw.sendRouting)
      ? readRecords(raw.sendRouting)
          .map(readSend)
          .filter((s): s is SendRoute => s !== null)
      : undefined,
    groupId: readText(raw.groupId),
    parentFolderId: readText(raw.parentFolderId),
    vcaGroupId: readText(raw.vcaGroupId),
    linkedTrackId: readText(raw.linkedTrackId),
    instrument: readOneOf(raw.instrument, VOICE_NAMES),
    trim: optionalNumber(raw.trim, -24, 24),
    stereoWidth: optionalNumber(raw.stereoWidth, 0, 2),
    eq: readStoredEq(raw.eq),
    inputMonitoring: typeof raw.inputMonitoring === 'boolean' ? raw.inputMonitoring : undefined,
    timebase: readOneOf(raw.timebase, ['musical', 'linear'] as const),
    frozenAudioUrl: readText(raw.frozenAudioUrl),
    notes: typeof raw.notes === 'string' ? raw.notes : undefined,
    collapsed: typeof raw.collapsed === 'boolean' ? raw.collapsed : undefined,
  });
  keepShapes(
    raw,
    track as unknown as Fields,
    ['hardwareInsert', 'sessionClips', 'midSide', 'directOuts', 'surroundPan', 'atmosObject'],
    [],
  );
  return track;
}

export function readMarker(raw: Fields, index: number, projectLength: number): Marker | null {
  if (!isFiniteNumber(raw.time) || raw.time < 0) return null;
  const type = raw.type === 'region' ? 'region' : 'marker';
  const marker: Marker = {
    id: text(raw.id, generateId('marker')),
    name: text(raw.name, `Marker ${index + 1}`),
    time: raw.time,
    color: text(raw.color, MARKER_COLOR),
    type,
  };
  if (type === 'region') {
    let end = isFiniteNumber(raw.endTime) ? raw.endTime : NaN;
    if (projectLength > 0) end = Math.min(end, projectLength);
    if (end > marker.time) marker.endTime = end;
    else marker.type = 'marker';
  }
  return marker;
}

/** A loop region that is not finite, negative or empty is null. */
export function readLoopRegion(value: unknown): LoopRegion | null {
  if (!isRecord(value)) return null;
  const { start, end } = value;
  if (!isFiniteNumber(start) || !isFiniteNumber(end) || start < 0 || end <= start) return null;
  return { start, end, enabled: value.enabled === true };
}

function readTempoChanges(value: unknown): TempoChange[] {
  return usableTempoChanges(readRecords(value));
}

function readMeterChanges(value: unknown): TimeSignatureChange[] {
  return usableMeterChanges(readRecords(value));
}

/** Whole beats per bar and beat unit, each at least 1 once rounded; anything else is the default. */
function readTimeSignature(value: unknown): [number, number] {
  const [numerator, denominator] = readList(value).map((n) => (isFiniteNumber(n) ? Math.round(n) : 0));
  if (numerator !== undefined && numerator >= 1 && denominator !== undefined && denominator >= 1) {
    return [numerator, denominator];
  }
  return [...PROJECT_DEFAULTS.timeSignature];
}

/** A `projects` row's facts about itself: the version is a whole number from 1, times default to now. */
/** The facts of the row read by `id` (the key it was read by, so never missing). */
export function readStoredRow(id: string, value: unknown): StoredRow {
  const raw = isRecord(value) ? value : {};
  const now = new Date().toISOString();
  return {
    id,
    version: Math.max(1, Math.round(number(raw.version, PROJECT_DEFAULTS.version))),
    teamId: readText(raw.team_id) ?? null,
    createdAt: text(raw.created_at, now),
    updatedAt: text(raw.updated_at, now),
  };
}

/** A whole project from stored or received data; `fallbackId` names a project without a usable id. */
/** The arrangement of stored or received data; an `id` it carries belongs to the reader's caller. */
export function readProject(value: unknown): Project {
  const raw = isRecord(value) ? value : {};
  const length = number(raw.length, PROJECT_DEFAULTS.length, 0);
  const project: Project = compact({
    name: text(raw.name, PROJECT_DEFAULTS.name),
    bpm: sanitizeTempo(raw.bpm),
    timeSignature: readTimeSignature(raw.timeSignature),
    length,
    masterVolume: number(raw.masterVolume, PROJECT_DEFAULTS.masterVolume, 0, 4),
    masterEffects: readRecords(raw.masterEffects).map(readEffectInsert),
    masterEq: readStoredEq(raw.masterEq),
    tracks: readRecords(raw.tracks).map(readTrack),
    key: readText(raw.key),
    description: typeof raw.description === 'string' ? raw.description : undefined,
    artist: typeof raw.artist === 'string' ? raw.artist : undefined,
    genre: typeof raw.genre === 'string' ? raw.genre : undefined,
    notes: typeof raw.notes === 'string' ? raw.notes : undefined,
    markers: Array.isArray(raw.markers)
      ? readRecords(raw.markers)
          .map((m, i) => readMarker(m, i, length))
          .filter((m): m is Marker => m !== null)
      : undefined,
    snapGrid: readText(raw.snapGrid),
    tempoChanges: Array.isArray(raw.tempoChanges) ? readTempoChanges(raw.tempoChanges) : undefined,
    timeSignatureChanges: Array.isArray(raw.timeSignatureChanges)
      ? readMeterChanges(raw.timeSignatureChanges)
      : undefined,
    loopRegion: readLoopRegion(raw.loopRegion),
    sessionQuantize: readText(raw.sessionQuantize),
    activeMixerSceneId: readText(raw.activeMixerSceneId),
    soloDefeatsMute: typeof raw.soloDefeatsMute === 'boolean' ? raw.soloDefeatsMute : undefined,
    punchIn: optionalNumber(raw.punchIn, 0),
    punchOut: optionalNumber(raw.punchOut, 0),
  });
  keepShapes(
    raw,
    project as unknown as Fields,
    ['tempoSync', 'clickPattern', 'countIn', 'controlRoom'],
    ['memoryLocations', 'trackGroups', 'scenes', 'gridControllers', 'cueMixes', 'mixerScenes'],
  );
  return project;
}
