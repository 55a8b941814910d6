/**
 * `DawImport`: a session of another music program in one neutral form, read from its project file and
 * never from the studio. Positions are seconds on the source's timeline; MIDI note times are seconds
 * from the clip start at the source's starting tempo.
 */

export type DawFormat = 'ableton' | 'dawproject' | 'reaper' | 'ardour' | 'logic' | 'garageband' | 'flstudio';

export interface DawImportNote {
  /** 0–127. */
  pitch: number;
  /** 1–127. */
  velocity: number;
  startTime: number;
  duration: number;
  channel: number;
  muted?: boolean;
}

export interface DawImportClip {
  name: string;
  startTime: number;
  duration: number;
  /** Seconds into the source audio. */
  offset: number;
  muted: boolean;
  loopEnabled: boolean;
  /** The source's reference to its audio file, and further references to try. */
  mediaPath?: string;
  mediaPathFallbacks?: string[];
  /** Tempo of warped audio. */
  originalBpm?: number;
  fadeIn: number;
  fadeOut: number;
  /** Semitones. */
  pitchShift?: number;
  midiNotes?: DawImportNote[];
  /** The source gives no usable position, or no usable length: the importer places or measures the clip. */
  startUnknown?: boolean;
  durationUnknown?: boolean;
}

export interface DawImportSend {
  targetName: string;
  /** 0–1. */
  amount: number;
  preFader: boolean;
}

export type DawTrackKind = 'audio' | 'midi' | 'bus' | 'unknown';

export interface DawImportTrack {
  name: string;
  kind: DawTrackKind;
  /** "#" and six hexadecimal digits. */
  color?: string;
  /** Linear gain. */
  volume: number;
  /** −1 … +1. */
  pan: number;
  muted: boolean;
  solo: boolean;
  clips: DawImportClip[];
  sends?: DawImportSend[];
  /** The source's plug-ins or devices on the track, for information only. */
  deviceNames?: string[];
}

export interface DawImport {
  format: DawFormat;
  producer?: string;
  name: string;
  bpm: number;
  timeSignature: [numerator: number, denominator: number];
  /** Present only when there is more than one entry. */
  tempoChanges?: { time: number; bpm: number }[];
  tracks: DawImportTrack[];
  /** Present only when not empty. */
  markers?: { name: string; time: number }[];
  /** Linear gain of the source's master, when known. */
  masterVolume?: number;
  /** Shown to the user before anything is applied. */
  warnings: string[];
  /** Only part of the arrangement could be recovered (Logic Pro, GarageBand, FL Studio). */
  salvaged?: boolean;
}

const FORMAT_LABELS: Record<DawFormat, string> = {
  ableton: 'Ableton Live Set',
  dawproject: 'DAWproject',
  reaper: 'REAPER Project',
  ardour: 'Ardour Session',
  logic: 'Logic Pro Project',
  garageband: 'GarageBand Project',
  flstudio: 'FL Studio Project',
};

export function formatLabel(format: string): string {
  return format in FORMAT_LABELS ? FORMAT_LABELS[format as DawFormat] : 'Unknown';
}

export const DEFAULT_BPM = 120;
/** The studio's project tempo range: imported tempos are brought into it. */
export const STUDIO_TEMPO = { min: 20, max: 400 } as const;
export const MIN_NOTE_SECONDS = 0.01;

/**
 * Brings a tempo the source accepted into the studio's range, with one warning per import the first time
 * a tempo is moved. Note times are converted at the tempo this returns, so that notes stay on their beats
 * in the studio's project.
 */
export function studioTempo(bpm: number, warnings: string[]): number {
  if (bpm >= STUDIO_TEMPO.min && bpm <= STUDIO_TEMPO.max) return bpm;
  const clamped = bpm < STUDIO_TEMPO.min ? STUDIO_TEMPO.min : STUDIO_TEMPO.max;
  const warning = `Tempos outside ${STUDIO_TEMPO.min}–${STUDIO_TEMPO.max} BPM were brought into that range (${bpm} BPM became ${clamped} BPM)`;
  if (!warnings.some((text) => text.startsWith(`Tempos outside ${STUDIO_TEMPO.min}`))) warnings.push(warning);
  return clamped;
}

function clampRound(value: number, min: number, max: number): number {
  return Number.isFinite(value) ? Math.min(max, Math.max(min, Math.round(value))) : min;
}

/** A note with the common rules applied: pitch 0–127, velocity 1–127, at least MIN_NOTE_SECONDS long. */
export function makeNote(
  pitch: number,
  velocity: number,
  startTime: number,
  duration: number,
  channel: number,
  muted = false,
): DawImportNote {
  const note: DawImportNote = {
    pitch: clampRound(pitch, 0, 127),
    velocity: clampRound(velocity, 1, 127),
    startTime: Number.isFinite(startTime) ? startTime : 0,
    duration: Number.isFinite(duration) ? Math.max(MIN_NOTE_SECONDS, duration) : MIN_NOTE_SECONDS,
    channel: clampRound(channel, 0, 15),
  };
  if (muted) note.muted = true;
  return note;
}

export function makeClip(
  fields: Partial<DawImportClip> & { name: string; startTime: number; duration: number },
): DawImportClip {
  return { offset: 0, muted: false, loopEnabled: false, fadeIn: 0, fadeOut: 0, ...fields };
}

export function makeTrack(fields: Partial<DawImportTrack> & { name: string; kind: DawTrackKind }): DawImportTrack {
  return { volume: 1, pan: 0, muted: false, solo: false, clips: [], ...fields };
}

/** "n thing" or "n things". */
export function plural(count: number, singular: string, pluralForm = `${singular}s`): string {
  return `${count} ${count === 1 ? singular : pluralForm}`;
}

const finite = (value: number | undefined): value is number => value !== undefined && Number.isFinite(value);

/**
 * A clip whose numbers are all finite: a position or length that overflowed while converting (a huge
 * beat or sample count) counts as unknown, and other overflowed values are dropped.
 */
function settleClip(clip: DawImportClip): DawImportClip {
  const settled: DawImportClip = { ...clip };
  if (!finite(settled.startTime)) {
    settled.startTime = 0;
    settled.startUnknown = true;
  }
  if (!finite(settled.duration)) {
    settled.duration = 0;
    settled.durationUnknown = true;
  }
  for (const field of ['offset', 'fadeIn', 'fadeOut'] as const) if (!finite(settled[field])) settled[field] = 0;
  if (settled.originalBpm !== undefined && !finite(settled.originalBpm)) delete settled.originalBpm;
  if (settled.pitchShift !== undefined && !finite(settled.pitchShift)) delete settled.pitchShift;
  return settled;
}

function settleTrack(track: DawImportTrack): DawImportTrack {
  const settled: DawImportTrack = {
    ...track,
    volume: finite(track.volume) ? track.volume : 1,
    pan: finite(track.pan) ? track.pan : 0,
    clips: track.clips.map(settleClip),
  };
  if (track.sends) settled.sends = track.sends.filter((send) => finite(send.amount));
  return settled;
}

/**
 * The import as parsers hand it on: only finite numbers, and empty optional lists left out. Every parser
 * ends here, so no overflow in one format's arithmetic reaches the studio.
 */
export function finishImport(fields: DawImport): DawImport {
  const result: DawImport = { ...fields, tracks: fields.tracks.map(settleTrack) };
  result.tempoChanges = fields.tempoChanges?.filter((change) => finite(change.time));
  result.markers = fields.markers?.filter((marker) => finite(marker.time));
  if (!result.tempoChanges || result.tempoChanges.length <= 1) delete result.tempoChanges;
  if (!result.markers || result.markers.length === 0) delete result.markers;
  if (result.masterVolume !== undefined && !finite(result.masterVolume)) delete result.masterVolume;
  return result;
}
