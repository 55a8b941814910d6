/** DAWproject documents (the open exchange format's project.xml, and its metadata.xml for the title). */
import { failed, ok, type Result } from '../result';
import { parseXml, type XmlElement } from '../containers/xml';
import { attr, attrNumber, child, childAt, children, descendants } from '../containers/xmlQuery';
import {
  DEFAULT_BPM,
  finishImport,
  makeClip,
  makeNote,
  makeTrack,
  studioTempo,
  type DawImport,
  type DawImportClip,
  type DawImportTrack,
} from './model';

const MAX_NESTED_CLIPS = 16;
/** Lanes nested deeper than any program writes are not walked (the walk recurses). */
const MAX_LANE_DEPTH = 64;
const COLOR = /^#[0-9a-fA-F]{6}$/;

type TimeUnit = 'beats' | 'seconds';

function isTrue(value: string | undefined): boolean {
  return value === 'true' || value === '1';
}

function clampUnit(value: number): number {
  return Math.min(1, Math.max(-1, value));
}

/** Pan as −1 … +1: a normalised 0–1 value is mapped, anything else clamped. */
function readPan(pan: XmlElement | undefined): number {
  const value = attrNumber(pan, 'value');
  if (value === undefined) return 0;
  const min = attrNumber(pan, 'min') ?? 0;
  const max = attrNumber(pan, 'max') ?? 1;
  if ((attr(pan, 'unit') === 'normalized' || (min === 0 && max === 1)) && max > min)
    return clampUnit(((value - min) / (max - min)) * 2 - 1);
  return clampUnit(value);
}

function deviceNames(channel: XmlElement | undefined): string[] {
  const devices = child(channel, 'Devices');
  const named = descendants(devices, 'Device').flatMap((device) => attr(device, 'name') ?? []);
  const direct = (devices?.children ?? [])
    .filter((element) => element.tag !== 'Device')
    .map((element) => attr(element, 'deviceName') ?? attr(element, 'name') ?? element.tag);
  return [...named, ...direct];
}

interface Context {
  secondsPerBeat: number;
  tracksById: Map<string, DawImportTrack>;
}

function seconds(value: number, unit: TimeUnit, context: Context): number {
  return unit === 'beats' ? value * context.secondsPerBeat : value;
}

/** The first Clip, nested up to MAX_NESTED_CLIPS deep, that holds media or notes. */
function contentClip(clip: XmlElement, depth = 0): XmlElement | undefined {
  if (child(clip, 'Audio') || childAt(clip, 'Warps/Audio') || child(clip, 'Notes')) return clip;
  if (depth >= MAX_NESTED_CLIPS) return undefined;
  for (const nested of children(child(clip, 'Clips'), 'Clip')) {
    const found = contentClip(nested, depth + 1);
    if (found) return found;
  }
  return undefined;
}

function readClip(clip: XmlElement, unit: TimeUnit, context: Context): DawImportClip | undefined {
  const time = attrNumber(clip, 'time');
  const length = attrNumber(clip, 'duration');
  if (time === undefined || length === undefined) return undefined;
  const result = makeClip({
    name: attr(clip, 'name') || 'Clip',
    startTime: seconds(time, unit, context),
    duration: seconds(length, unit, context),
    muted: attr(clip, 'enable') === 'false',
    loopEnabled: attr(clip, 'loopEnd') !== undefined,
    fadeIn: seconds(attrNumber(clip, 'fadeInTime') ?? 0, unit, context),
    fadeOut: seconds(attrNumber(clip, 'fadeOutTime') ?? 0, unit, context),
  });
  const content = contentClip(clip);
  if (!content) return result;
  const warps = child(content, 'Warps');
  const audio = child(content, 'Audio') ?? child(warps, 'Audio');
  if (audio) {
    const path = attr(child(audio, 'File'), 'path');
    if (path) result.mediaPath = path;
    const playStart = attrNumber(content, 'playStart') ?? 0;
    const warpUnit: TimeUnit = attr(warps, 'contentTimeUnit') === 'beats' ? 'beats' : 'seconds';
    result.offset = warps ? seconds(playStart, warpUnit, context) : playStart;
    if (!(result.duration > 0)) result.duration = attrNumber(audio, 'duration') ?? 0;
  }
  const notes = child(content, 'Notes');
  if (notes) {
    const shift = seconds(attrNumber(content, 'playStart') ?? 0, unit, context);
    result.midiNotes = children(notes, 'Note').flatMap((note) => {
      const start = attrNumber(note, 'time');
      const duration = attrNumber(note, 'duration');
      const key = attrNumber(note, 'key');
      if (start === undefined || duration === undefined || key === undefined) return [];
      const startTime = seconds(start, unit, context) - shift;
      if (startTime < 0 || startTime >= result.duration) return [];
      const velocity = Math.round((attrNumber(note, 'vel') ?? 0.79) * 127);
      return [makeNote(key, velocity, startTime, seconds(duration, unit, context), attrNumber(note, 'channel') ?? 0)];
    });
  }
  return result;
}

interface Walk {
  markers: { name: string; time: number }[];
  context: Context;
}

/** Walks lanes recursively; "timeUnit" and "track" are inherited downwards. */
function walkLanes(element: XmlElement, unit: TimeUnit, trackId: string | undefined, walk: Walk, depth = 0): void {
  const ownUnit = attr(element, 'timeUnit');
  const laneUnit: TimeUnit = ownUnit === 'seconds' ? 'seconds' : ownUnit === 'beats' ? 'beats' : unit;
  const laneTrack = attr(element, 'track') ?? trackId;
  for (const item of element.children) {
    if (item.tag === 'Markers') {
      for (const marker of children(item, 'Marker'))
        walk.markers.push({
          name: attr(marker, 'name') || 'Marker',
          time: seconds(attrNumber(marker, 'time') ?? 0, laneUnit, walk.context),
        });
    } else if (item.tag === 'Clips') {
      const clipsUnit = attr(item, 'timeUnit') ?? laneUnit;
      const track = walk.context.tracksById.get(attr(item, 'track') ?? laneTrack ?? '');
      for (const clip of children(item, 'Clip')) {
        const read = readClip(clip, clipsUnit === 'seconds' ? 'seconds' : 'beats', walk.context);
        if (read && track) track.clips.push(read);
      }
    } else if (item.tag === 'Lanes' && depth < MAX_LANE_DEPTH) {
      walkLanes(item, laneUnit, laneTrack, walk, depth + 1);
    }
  }
}

export function parseDawproject(
  text: string,
  metadataText: string | undefined,
  projectName: string,
): Result<DawImport> {
  const document = parseXml(text);
  if (!document.ok) return document;
  const root = document.value;
  if (root.tag !== 'Project') return failed('DawImportError', 'Not a DAWproject document');
  const warnings: string[] = [];

  const transport = child(root, 'Transport');
  const tempoText = attr(child(transport, 'Tempo'), 'value');
  const tempoValue = attrNumber(child(transport, 'Tempo'), 'value');
  let bpm = DEFAULT_BPM;
  if (tempoValue !== undefined && tempoValue >= 20 && tempoValue <= 999) bpm = tempoValue;
  else if (tempoText !== undefined)
    warnings.push(`Project tempo was ${tempoText} — imported at ${DEFAULT_BPM} BPM instead`);
  bpm = studioTempo(bpm, warnings);
  const signature = child(transport, 'TimeSignature');

  const tracksById = new Map<string, DawImportTrack>();
  const tracks: DawImportTrack[] = [];
  let masterVolume: number | undefined;
  for (const element of descendants(child(root, 'Structure'), 'Track')) {
    const id = attr(element, 'id');
    if (!id) continue;
    const channel = child(element, 'Channel');
    const role = attr(channel, 'role');
    const contentType = attr(element, 'contentType') ?? '';
    const volume = attrNumber(child(channel, 'Volume'), 'value') ?? 1;
    if (role === 'master') {
      masterVolume = volume;
      continue;
    }
    const track = makeTrack({
      name: attr(element, 'name') || `Track ${tracks.length + 1}`,
      kind:
        role === 'effect' || role === 'submix'
          ? 'bus'
          : contentType.includes('audio')
            ? 'audio'
            : contentType.includes('notes')
              ? 'midi'
              : 'unknown',
      volume,
      pan: readPan(child(channel, 'Pan')),
      muted: isTrue(attr(child(channel, 'Mute'), 'value')),
      solo: attr(channel, 'solo') === 'true',
    });
    const color = attr(element, 'color');
    if (color && COLOR.test(color)) track.color = color;
    const devices = deviceNames(channel);
    if (devices.length > 0) track.deviceNames = devices;
    tracks.push(track);
    tracksById.set(id, track);
    const channelId = attr(channel, 'id');
    if (channelId) tracksById.set(channelId, track);
  }
  // Sends name their destination channel; the names are known once every track is read.
  const ownerOf = new Map<string, string>();
  for (const element of descendants(child(root, 'Structure'), 'Track')) {
    const channelId = attr(child(element, 'Channel'), 'id');
    if (channelId) ownerOf.set(channelId, attr(element, 'name') ?? '');
  }
  const byId = new Map(descendants(child(root, 'Structure'), 'Track').map((element) => [attr(element, 'id'), element]));
  for (const element of descendants(child(root, 'Structure'), 'Track')) {
    const track = tracksById.get(attr(element, 'id') ?? '');
    if (!track) continue;
    const sends = children(childAt(element, 'Channel/Sends'), 'Send').flatMap((send) => {
      const amount = attrNumber(child(send, 'Volume'), 'value') ?? 0;
      const destination = attr(send, 'destination') ?? '';
      if (amount <= 0.0001) return [];
      const target = ownerOf.get(destination) || attr(byId.get(destination), 'name') || 'Return';
      return [{ targetName: target, amount: Math.min(1, amount), preFader: attr(send, 'type') === 'pre' }];
    });
    if (sends.length > 0) track.sends = sends;
  }

  const arrangement = child(root, 'Arrangement');
  const lanes = child(arrangement, 'Lanes');
  const walk: Walk = { markers: [], context: { secondsPerBeat: 60 / bpm, tracksById } };
  if (lanes) walkLanes(lanes, 'beats', undefined, walk);
  else warnings.push('Project has no <Arrangement> lanes — imported tracks will be empty');
  for (const markers of children(arrangement, 'Markers'))
    for (const marker of children(markers, 'Marker'))
      walk.markers.push({
        name: attr(marker, 'name') || 'Marker',
        time: seconds(attrNumber(marker, 'time') ?? 0, 'beats', walk.context),
      });
  if (descendants(arrangement, 'Points', 1).length > 0)
    warnings.push('Automation curves were skipped — DAWproject automation is not imported yet');
  if (descendants(root, 'Scenes', 1).length > 0 || child(root, 'Scenes'))
    warnings.push('Clip-launcher scenes were skipped — only the arrangement is imported');

  let name = projectName;
  if (metadataText !== undefined) {
    const metadata = parseXml(metadataText);
    const title = metadata.ok ? descendants(metadata.value, 'Title', 1)[0]?.text?.trim() : undefined;
    if (metadata.ok && metadata.value.tag === 'Title' && metadata.value.text) name = metadata.value.text.trim();
    else if (title) name = title;
  }
  const application = child(root, 'Application');
  const producer = [attr(application, 'name') || 'DAWproject', attr(application, 'version')].filter(Boolean).join(' ');
  return ok(
    finishImport({
      format: 'dawproject',
      producer,
      name,
      bpm,
      timeSignature: [attrNumber(signature, 'numerator') ?? 4, attrNumber(signature, 'denominator') ?? 4],
      tracks,
      markers: walk.markers.sort((a, b) => a.time - b.time),
      ...(masterVolume !== undefined ? { masterVolume } : {}),
      warnings,
    }),
  );
}
