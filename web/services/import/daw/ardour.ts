/**
 * Ardour sessions (.ardour XML). Two generations of the format are read:
 * - older sessions keep a region's "position" and "length" apart, tempos in "beats-per-minute" or
 *   "note-types-per-minute", mute and solo as route attributes and fades as "fade-in-length";
 * - Ardour 7 writes a region's length and position together as `length="<duration>@<position>"`, times in
 *   superclock units ("a" for audio time, 282,240,000 per second), tempos as `npm` with their time in
 *   `sclock`, mute in `<MuteMaster muted="1">` and a "mute" controllable, and fades as automation lists
 *   whose last event ends the fade.
 */
import { failed, ok, type Result } from '../result';
import { parseXml, type XmlElement } from '../containers/xml';
import { attr, attrNumber, child, children, descendants } from '../containers/xmlQuery';
import {
  DEFAULT_BPM,
  finishImport,
  makeClip,
  makeTrack,
  plural,
  studioTempo,
  type DawImport,
  type DawImportClip,
  type DawImportTrack,
} from './model';

const SUPERCLOCKS_PER_SECOND = 282_240_000;
const TICKS_PER_BEAT = 1920;
const MAX_TEMPO_ENTRIES = 512;
const MAX_SOURCES = 20_000;
const MAX_PLAYLISTS = 4096;
const MAX_ROUTES = 512;
const MAX_TRACKS = 256;
const MAX_REGIONS = 2048;
const MAX_LOCATIONS = 2048;
const SKIPPED_ROUTES = new Set(['Master', 'Monitor', 'Click']);
const INTERNAL_PROCESSORS = new Set([
  'Amp',
  'Fader',
  'Trim',
  'meter',
  'Meter',
  'main outs',
  'Monitor',
  'recorder',
  'player',
  'Polarity',
]);

type Time = { kind: 'audio'; seconds: number } | { kind: 'beats'; beats: number } | { kind: 'unknown' };

interface Clock {
  sampleRate: number;
  secondsPerBeat: number;
}

/** "a<n>": superclock units; "b<n>": 1/1920 beat; a bare integer: samples at the session rate. */
export function parseTime(text: string | undefined, sampleRate: number): Time {
  if (text === undefined) return { kind: 'unknown' };
  const match = /^([ab]?)(-?\d+)$/.exec(text.trim());
  if (!match) return { kind: 'unknown' };
  const value = Number(match[2]);
  if (match[1] === 'a') return { kind: 'audio', seconds: value / SUPERCLOCKS_PER_SECOND };
  if (match[1] === 'b') return { kind: 'beats', beats: value / TICKS_PER_BEAT };
  return { kind: 'audio', seconds: value / sampleRate };
}

function seconds(time: Time, clock: Clock): number | undefined {
  if (time.kind === 'audio') return time.seconds;
  if (time.kind === 'beats') return time.beats * clock.secondsPerBeat;
  return undefined;
}

/** Seconds of a tempo entry, when its time is audio time; beat-domain entries give undefined. */
function tempoSeconds(tempo: XmlElement, sampleRate: number, superclocks: number): number | undefined {
  const sclock = attr(tempo, 'sclock');
  if (sclock !== undefined && /^\d+$/.test(sclock)) return Number(sclock) / superclocks;
  const written = attr(tempo, 'time') ?? sclock ?? attr(tempo, 'frame');
  const time = parseTime(written, sampleRate);
  return time.kind === 'audio' ? time.seconds : undefined;
}

function readTempo(
  session: XmlElement,
  sampleRate: number,
  warnings: string[],
): { bpm: number; changes: { time: number; bpm: number }[] } {
  const map = child(session, 'TempoMap');
  const superclocks = attrNumber(map, 'superclocks-per-second') || SUPERCLOCKS_PER_SECOND;
  const entries = descendants(map, 'Tempo', MAX_TEMPO_ENTRIES).flatMap((tempo) => {
    const bpm =
      attrNumber(tempo, 'note-types-per-minute') ?? attrNumber(tempo, 'beats-per-minute') ?? attrNumber(tempo, 'npm');
    if (bpm === undefined || bpm < 20 || bpm > 999) return [];
    return [{ time: tempoSeconds(tempo, sampleRate, superclocks) ?? 0, bpm: studioTempo(bpm, warnings) }];
  });
  entries.sort((a, b) => a.time - b.time);
  if (entries.length > 1)
    warnings.push(
      `Imported ${entries.length} tempo changes; beat-domain tempo entries were anchored to the session start.`,
    );
  return { bpm: entries[0]?.bpm ?? DEFAULT_BPM, changes: entries };
}

function readTimeSignature(session: XmlElement): [number, number] {
  const meter = descendants(child(session, 'TempoMap'), 'Meter', 1)[0];
  const numerator = attrNumber(meter, 'divisions-per-bar') ?? attrNumber(meter, 'beats-per-bar');
  const denominator = attrNumber(meter, 'note-value') ?? attrNumber(meter, 'note-type');
  return [numerator ? Math.round(numerator) : 4, denominator ? Math.round(denominator) : 4];
}

interface Source {
  name: string;
  origin?: string;
}

interface SessionContext extends Clock {
  sessionName: string;
  sources: Map<string, Source>;
}

/** The end of a fade written as an automation list (Ardour 7): its last event's time. */
function fadeFromList(region: XmlElement, tag: string, clock: Clock): number {
  const events = child(child(child(region, tag), 'AutomationList'), 'events')?.text ?? '';
  const last = events.trim().split(/\s+/).slice(-2)[0];
  return seconds(parseTime(last, clock.sampleRate), clock) ?? 0;
}

function fadeLength(region: XmlElement, attribute: string, list: string, clock: Clock): number {
  const written = attrNumber(region, attribute);
  if (written !== undefined) return written > 0 ? written / clock.sampleRate : 0;
  return Math.max(0, fadeFromList(region, list, clock));
}

/** A region, or 'skipped' when it has neither a position nor a length. */
function readRegion(region: XmlElement, context: SessionContext): DawImportClip | 'skipped' {
  let position = attr(region, 'position');
  let length = attr(region, 'length');
  const at = length?.indexOf('@') ?? -1;
  if (length !== undefined && at !== -1) {
    position ??= length.slice(at + 1);
    length = length.slice(0, at);
  }
  if (position === undefined && length === undefined) return 'skipped';
  const start = seconds(parseTime(position, context.sampleRate), context);
  const duration = seconds(parseTime(length, context.sampleRate), context);
  const offset = seconds(parseTime(attr(region, 'start'), context.sampleRate), context) ?? 0;
  const clip = makeClip({
    name: attr(region, 'name') || 'Region',
    startTime: start ?? 0,
    duration: duration !== undefined && duration > 0 ? duration : 0,
    offset: offset > 0 ? offset : 0,
    muted: attr(region, 'muted') === '1',
    fadeIn: fadeLength(region, 'fade-in-length', 'FadeIn', context),
    fadeOut: fadeLength(region, 'fade-out-length', 'FadeOut', context),
  });
  if (start === undefined) clip.startUnknown = true;
  if (duration === undefined || duration <= 0) clip.durationUnknown = true;
  const source = context.sources.get(attr(region, 'source-0') ?? '');
  if (source) {
    clip.mediaPath = `interchange/${context.sessionName}/audiofiles/${source.name}`;
    const fallbacks = [source.name, ...(source.origin && source.origin !== source.name ? [source.origin] : [])];
    clip.mediaPathFallbacks = fallbacks;
  }
  return clip;
}

function controllable(route: XmlElement, ...names: string[]): XmlElement | undefined {
  return descendants(route, 'Controllable', 64).find((element) => names.includes(attr(element, 'name') ?? ''));
}

function readRoute(route: XmlElement): DawImportTrack {
  const type = attr(route, 'default-type');
  const gain = attrNumber(controllable(route, 'gaincontrol'), 'value');
  const pan = attrNumber(controllable(route, 'pan-azimuth', 'panner'), 'value');
  const mute = controllable(route, 'mute');
  const solo = controllable(route, 'solo');
  const track = makeTrack({
    name: attr(route, 'name') || 'Track',
    kind: type === 'midi' ? 'midi' : type === 'audio' ? (attr(route, 'mode') === 'Bus' ? 'bus' : 'audio') : 'unknown',
    volume: gain !== undefined && gain >= 0 ? gain : 1,
    pan: pan === undefined ? 0 : Math.min(1, Math.max(-1, (pan - 0.5) * 2)),
    muted:
      attr(route, 'muted') === '1' || attr(child(route, 'MuteMaster'), 'muted') === '1' || attr(mute, 'value') === '1',
    solo: attr(route, 'soloed') === '1' || attr(solo, 'self-solo') === '1' || attr(solo, 'value') === '1',
  });
  const devices = [
    ...new Set(
      descendants(route, 'Processor', 128)
        .map((processor) => attr(processor, 'name') ?? '')
        .filter((name) => name !== '' && !INTERNAL_PROCESSORS.has(name)),
    ),
  ];
  if (devices.length > 0) track.deviceNames = devices;
  return track;
}

export function parseArdour(text: string, projectName: string): Result<DawImport> {
  const document = parseXml(text);
  if (!document.ok) return document;
  const session = document.value.tag === 'Session' ? document.value : child(document.value, 'Session');
  if (!session) return failed('DawImportError', 'Not an Ardour session: no <Session> element.');
  const warnings: string[] = [];
  const sampleRate = attrNumber(session, 'sample-rate') || 48000;
  const name = attr(session, 'name') || projectName;
  const { bpm, changes } = readTempo(session, sampleRate, warnings);
  const sources = new Map<string, Source>();
  for (const source of descendants(child(session, 'Sources'), 'Source', MAX_SOURCES)) {
    const id = attr(source, 'id');
    if (id)
      sources.set(id, {
        name: attr(source, 'name') ?? '',
        ...(attr(source, 'origin') ? { origin: attr(source, 'origin') } : {}),
      });
  }
  const context: SessionContext = { sampleRate, secondsPerBeat: 60 / bpm, sessionName: name, sources };

  const playlists = new Map<string, XmlElement[]>();
  for (const playlist of children(child(session, 'Playlists'), 'Playlist').slice(0, MAX_PLAYLISTS)) {
    const owner = attr(playlist, 'orig-track-id') ?? '';
    playlists.set(owner, [...(playlists.get(owner) ?? []), playlist]);
  }

  const tracks: DawImportTrack[] = [];
  let skippedRegions = 0;
  let alternates = 0;
  let masterVolume: number | undefined;
  for (const route of children(child(session, 'Routes'), 'Route').slice(0, MAX_ROUTES)) {
    const routeName = attr(route, 'name') ?? '';
    if (routeName === 'Master') {
      const gain = attrNumber(controllable(route, 'gaincontrol'), 'value');
      if (gain !== undefined && gain >= 0) masterVolume = gain;
    }
    if (SKIPPED_ROUTES.has(routeName)) continue;
    if (tracks.length >= MAX_TRACKS) {
      warnings.push(`Stopped after ${MAX_TRACKS} tracks — the session has more.`);
      break;
    }
    const track = readRoute(route);
    const withRegions = (playlists.get(attr(route, 'id') ?? '') ?? []).filter(
      (playlist) => children(playlist, 'Region').length > 0,
    );
    alternates += Math.max(0, withRegions.length - 1);
    for (const region of children(withRegions[0], 'Region').slice(0, MAX_REGIONS)) {
      const clip = readRegion(region, context);
      if (clip === 'skipped') skippedRegions++;
      else track.clips.push(clip);
    }
    tracks.push(track);
  }
  if (alternates > 0)
    warnings.push(
      `${plural(alternates, 'alternate playlist')} (takes) were not imported — only the active take per track.`,
    );
  if (skippedRegions > 0)
    warnings.push(`${plural(skippedRegions, 'region')} had no usable position or length and were skipped.`);
  if (tracks.some((track) => track.kind === 'midi'))
    warnings.push(
      'MIDI tracks were imported as empty tracks — Ardour stores MIDI in separate .mid sources, which are relinked but not parsed inline.',
    );

  const markers = descendants(child(session, 'Locations'), 'Location', MAX_LOCATIONS)
    .filter((location) => {
      const flags = attr(location, 'flags') ?? '';
      return flags.includes('IsMark') && !/IsSessionRange|IsAutoLoop|IsAutoPunch/.test(flags);
    })
    .map((location) => ({
      name: attr(location, 'name') ?? '',
      time: Math.max(0, seconds(parseTime(attr(location, 'start'), sampleRate), context) ?? 0),
    }))
    .sort((a, b) => a.time - b.time);
  const version = attr(session, 'version');
  const producer =
    attr(child(session, 'ProgramVersion'), 'created-with') || (version ? `Ardour (session v${version})` : 'Ardour');
  return ok(
    finishImport({
      format: 'ardour',
      producer,
      name,
      bpm,
      timeSignature: readTimeSignature(session),
      tempoChanges: changes,
      tracks,
      markers,
      ...(masterVolume !== undefined ? { masterVolume } : {}),
      warnings,
    }),
  );
}
