/**
 * FL Studio projects (.flp: a binary stream of events). Only the pattern notes and the playlist's pattern
 * placements are recovered; blocks whose layout does not match what this reader knows are left out
 * rather than read as guesswork.
 */
import { failed, ok, type Result } from '../result';
import {
  DEFAULT_BPM,
  finishImport,
  makeClip,
  makeNote,
  makeTrack,
  studioTempo,
  type DawImport,
  type DawImportNote,
} from './model';

const MAX_EVENTS = 500_000;
const PATTERN_ITEM_BASE = 20480;
const MIN_CLIP_SECONDS = 0.01;

const EVENT = {
  channel: 64,
  pattern: 65,
  tempo: 156,
  channelName: 192,
  patternName: 193,
  title: 194,
  version: 199,
  notes: 224,
  playlist: 233,
} as const;

interface RawNote {
  position: number;
  channel: number;
  length: number;
  key: number;
  midiChannel: number;
  velocity: number;
}

interface Placement {
  position: number;
  pattern: number;
  length: number;
}

interface Project {
  ppq: number;
  tempo?: number;
  title?: string;
  version?: string;
  channelNames: Map<number, string>;
  patternNames: Map<number, string>;
  notes: Map<number, RawNote[]>;
  placements: Placement[];
  skippedPlacements: number;
  rejected: boolean;
}

const utf8 = new TextDecoder();
const utf16 = new TextDecoder('utf-16le');

/** UTF-16 when many odd-position bytes near the start are zero, else UTF-8; up to the first zero. */
export function eventText(bytes: Uint8Array): string {
  const head = bytes.subarray(0, 32);
  let oddZeros = 0;
  let odd = 0;
  for (let i = 1; i < head.length; i += 2) {
    odd++;
    if (head[i] === 0) oddZeros++;
  }
  if (odd > 0 && oddZeros > odd / 4) {
    let end = 0;
    while (end + 1 < bytes.length && (bytes[end] !== 0 || bytes[end + 1] !== 0)) end += 2;
    return utf16.decode(bytes.subarray(0, end)).trim();
  }
  const zero = bytes.indexOf(0);
  return utf8.decode(zero === -1 ? bytes : bytes.subarray(0, zero)).trim();
}

function readNotes(block: Uint8Array): RawNote[] | undefined {
  if (block.length === 0 || block.length % 24 !== 0) return undefined;
  const data = new DataView(block.buffer, block.byteOffset, block.byteLength);
  const notes: RawNote[] = [];
  for (let at = 0; at < block.length; at += 24) {
    const note = {
      position: data.getUint32(at, true),
      channel: data.getUint16(at + 6, true),
      length: data.getUint32(at + 8, true),
      key: data.getUint8(at + 12),
      midiChannel: data.getUint8(at + 17),
      velocity: data.getUint8(at + 19),
    };
    const previous = notes[notes.length - 1];
    if (note.key > 131 || note.velocity > 127 || (previous && note.position < previous.position)) return undefined;
    notes.push(note);
  }
  return notes;
}

function readPlaylist(block: Uint8Array, project: Project): Placement[] | undefined {
  if (block.length === 0 || block.length % 32 !== 0) return undefined;
  const data = new DataView(block.buffer, block.byteOffset, block.byteLength);
  const placements: Placement[] = [];
  let lastPosition = -1;
  let skipped = 0;
  for (let at = 0; at < block.length; at += 32) {
    const position = data.getUint32(at, true);
    const item = data.getUint16(at + 6, true);
    const length = data.getUint32(at + 8, true);
    if (position < lastPosition || length === 0) return undefined;
    lastPosition = position;
    if (item >= PATTERN_ITEM_BASE) placements.push({ position, pattern: item - PATTERN_ITEM_BASE, length });
    else skipped++;
  }
  project.skippedPlacements += skipped;
  return placements;
}

function readEvents(events: Uint8Array, project: Project): void {
  const data = new DataView(events.buffer, events.byteOffset, events.byteLength);
  let channel = 0;
  let pattern = 0;
  let at = 0;
  for (let count = 0; count < MAX_EVENTS && at < events.length; count++) {
    const id = events[at++] as number;
    let value = 0;
    let body: Uint8Array | undefined;
    if (id < 64) {
      if (at + 1 > events.length) return;
      value = data.getUint8(at);
      at += 1;
    } else if (id < 128) {
      if (at + 2 > events.length) return;
      value = data.getUint16(at, true);
      at += 2;
    } else if (id < 192) {
      if (at + 4 > events.length) return;
      value = data.getUint32(at, true);
      at += 4;
    } else {
      let length = 0;
      let shift = 0;
      for (let i = 0; i < 5; i++) {
        if (at >= events.length) return;
        const byte = events[at++] as number;
        length += (byte & 0x7f) * 2 ** shift;
        shift += 7;
        if ((byte & 0x80) === 0) break;
      }
      if (at + length > events.length) return;
      body = events.subarray(at, at + length);
      at += length;
    }
    if (id === EVENT.channel) channel = value;
    else if (id === EVENT.pattern) pattern = value;
    else if (id === EVENT.tempo && value / 1000 >= 10 && value / 1000 <= 999) project.tempo = value / 1000;
    else if (body && id === EVENT.channelName) project.channelNames.set(channel, eventText(body));
    else if (body && id === EVENT.patternName) project.patternNames.set(pattern, eventText(body));
    else if (body && id === EVENT.title) project.title = eventText(body);
    else if (body && id === EVENT.version) project.version = eventText(body);
    else if (body && id === EVENT.notes) {
      const notes = readNotes(body);
      if (notes) project.notes.set(pattern, notes);
      else project.rejected = true;
    } else if (body && id === EVENT.playlist) {
      const placements = readPlaylist(body, project);
      if (placements) for (const placement of placements) project.placements.push(placement);
      else project.rejected = true;
    }
  }
}

function ascii(bytes: Uint8Array, at: number): string {
  return String.fromCharCode(...bytes.subarray(at, at + 4));
}

export function parseFlStudio(bytes: Uint8Array, projectName: string): Result<DawImport> {
  if (bytes.length < 8 || ascii(bytes, 0) !== 'FLhd') return failed('DawImportError', 'Not an FL Studio project file');
  const data = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const headerLength = data.getUint32(4, true);
  const division = headerLength >= 6 && bytes.length >= 14 ? data.getUint16(12, true) : 0;
  const project: Project = {
    ppq: division >= 24 && division <= 9600 ? division : 96,
    channelNames: new Map(),
    patternNames: new Map(),
    notes: new Map(),
    placements: [],
    skippedPlacements: 0,
    rejected: false,
  };
  let found = false;
  for (let at = 8 + headerLength; at + 8 <= bytes.length;) {
    const id = ascii(bytes, at);
    const length = data.getUint32(at + 4, true);
    if (id === 'FLdt') {
      readEvents(bytes.subarray(at + 8, Math.min(bytes.length, at + 8 + length)), project);
      found = true;
      break;
    }
    at += 8 + length;
  }
  if (!found) return failed('DawImportError', 'FL Studio project has no FLdt data chunk');

  const warnings: string[] = [];
  if (project.tempo === undefined) warnings.push('No tempo event found — imported at 120 BPM');
  const bpm = studioTempo(project.tempo ?? DEFAULT_BPM, warnings);
  const secondsPerTick = 60 / bpm / project.ppq;
  const channelsWithNotes = [...new Set([...project.notes.values()].flat().map((note) => note.channel))].sort(
    (a, b) => a - b,
  );
  const channelName = (channel: number): string => project.channelNames.get(channel) || `Channel ${channel + 1}`;
  const patternName = (pattern: number): string => project.patternNames.get(pattern) || `Pattern ${pattern + 1}`;
  const tracks = new Map(
    channelsWithNotes.map((channel) => [channel, makeTrack({ name: channelName(channel), kind: 'midi' })]),
  );

  const notesFor = (pattern: number, channel: number, end: number): DawImportNote[] =>
    (project.notes.get(pattern) ?? [])
      .filter((note) => note.channel === channel && note.position * secondsPerTick < end)
      .map((note) =>
        makeNote(
          note.key,
          note.velocity || 100,
          note.position * secondsPerTick,
          note.length * secondsPerTick,
          note.midiChannel,
        ),
      );
  const place = (pattern: number, start: number, duration: number): void => {
    const channels = new Set((project.notes.get(pattern) ?? []).map((note) => note.channel));
    for (const channel of channels) {
      tracks.get(channel)?.clips.push(
        makeClip({
          name: patternName(pattern),
          startTime: start,
          duration,
          midiNotes: notesFor(pattern, channel, duration),
        }),
      );
    }
  };

  const placed = project.placements.filter((placement) => project.notes.has(placement.pattern));
  for (const placement of placed)
    place(
      placement.pattern,
      placement.position * secondsPerTick,
      Math.max(MIN_CLIP_SECONDS, placement.length * secondsPerTick),
    );
  if (placed.length === 0 && project.notes.size > 0) {
    warnings.push(
      'The playlist could not be read, so patterns were laid out one after another rather than at their arranged positions.',
    );
    let start = 0;
    for (const pattern of [...project.notes.keys()].sort((a, b) => a - b)) {
      const end = (project.notes.get(pattern) ?? []).reduce(
        (latest, note) => Math.max(latest, (note.position + note.length) * secondsPerTick),
        MIN_CLIP_SECONDS,
      );
      place(pattern, start, end);
      start += end;
    }
  }
  if (project.skippedPlacements > 0)
    warnings.push(
      `${project.skippedPlacements} playlist clip(s) were skipped — audio and automation clips keep their references outside the pattern data.`,
    );
  let imported = [...tracks.values()];
  if (imported.length === 0) {
    warnings.push(
      'No pattern data could be read from this project — only its tempo and channel layout were imported. Export MIDI or stems from FL Studio for the arrangement.',
    );
    imported = [...project.channelNames].map(([, name]) => makeTrack({ name, kind: 'midi' }));
  }
  if (project.rejected)
    warnings.push(
      "Part of this project didn't match the note/playlist layout this importer knows, so it was left out rather than imported as guesswork. Export MIDI from FL Studio for the rest.",
    );
  return ok(
    finishImport({
      format: 'flstudio',
      producer: project.version ? `FL Studio ${project.version}` : 'FL Studio',
      name: project.title || projectName,
      bpm,
      timeSignature: [4, 4],
      tracks: imported,
      warnings,
      salvaged: true,
    }),
  );
}
