/**
 * Ableton Live sets (.als: gzip-compressed XML). Device internals are skipped by the XML reader's prune
 * rule, so devices show only by their element names and a large set reads in a fraction of the time.
 * Beats become seconds through the set's tempo map.
 */
import { failed, ok, type Result } from '../result';
import { parseXml, type XmlElement } from '../containers/xml';
import {
  attr,
  attrNumber,
  child,
  childAt,
  children,
  descendants,
  flagValueOf,
  numberValueOf,
  valueOf,
} from '../containers/xmlQuery';
import {
  DEFAULT_BPM,
  finishImport,
  makeClip,
  makeNote,
  makeTrack,
  studioTempo,
  type DawImport,
  type DawImportClip,
  type DawImportNote,
  type DawImportTrack,
  type DawTrackKind,
} from './model';

const MAX_CLIP_NOTES = 8192;
const MAX_LOOP_PASSES = 256;
const LOOP_EPSILON = 1e-6;
const ACCEPTED_TEMPO = { min: 20, max: 999 };

const TRACK_KINDS: Record<string, DawTrackKind> = {
  AudioTrack: 'audio',
  MidiTrack: 'midi',
  GroupTrack: 'bus',
  ReturnTrack: 'bus',
};

interface Segment {
  beat: number;
  bpm: number;
  second: number;
}

/** Beats → seconds through tempo segments, each starting at a beat with its tempo. */
class TempoMap {
  readonly segments: Segment[];

  constructor(startBpm: number, events: { beat: number; bpm: number }[]) {
    this.segments = [{ beat: 0, bpm: startBpm, second: 0 }];
    for (const { beat, bpm } of events) {
      if (beat <= 0) continue;
      const last = this.segments[this.segments.length - 1] as Segment;
      if (beat === last.beat) last.bpm = bpm;
      else this.segments.push({ beat, bpm, second: last.second + ((beat - last.beat) * 60) / last.bpm });
    }
  }

  seconds(beat: number): number {
    if (!Number.isFinite(beat)) return 0;
    let segment = this.segments[0] as Segment;
    for (const candidate of this.segments) if (candidate.beat <= beat) segment = candidate;
    return segment.second + ((beat - segment.beat) * 60) / segment.bpm;
  }
}

function readTempo(master: XmlElement | undefined, warnings: string[]): { start: number; map: TempoMap } {
  const tempo = childAt(master, 'DeviceChain/Mixer/Tempo');
  const manual = numberValueOf(tempo, 'Manual');
  let masterBpm = DEFAULT_BPM;
  if (manual !== undefined && manual >= ACCEPTED_TEMPO.min && manual <= ACCEPTED_TEMPO.max) masterBpm = manual;
  else if (valueOf(tempo, 'Manual') !== undefined)
    warnings.push(`Master tempo in the set was ${valueOf(tempo, 'Manual')} — imported at ${DEFAULT_BPM} BPM instead`);

  let events = childAt(tempo, 'ArrangerAutomation/Events')?.children ?? [];
  if (events.length === 0) {
    const target = attr(child(tempo, 'AutomationTarget'), 'Id');
    const envelope = descendants(child(master, 'AutomationEnvelopes'), 'AutomationEnvelope').find(
      (candidate) => target !== undefined && valueOf(childAt(candidate, 'EnvelopeTarget'), 'PointeeId') === target,
    );
    events = childAt(envelope, 'Automation/Events')?.children ?? [];
  }
  const points = events
    .map((event) => ({ beat: attrNumber(event, 'Time') ?? NaN, bpm: attrNumber(event, 'Value') ?? NaN }))
    .filter(({ beat, bpm }) => Number.isFinite(beat) && bpm >= ACCEPTED_TEMPO.min && bpm <= ACCEPTED_TEMPO.max)
    .sort((a, b) => a.beat - b.beat)
    .map(({ beat, bpm }) => ({ beat, bpm: studioTempo(bpm, warnings) }));
  let start = studioTempo(masterBpm, warnings);
  for (const point of points) if (point.beat <= 0) start = point.bpm;
  return { start, map: new TempoMap(start, points) };
}

function trackName(track: XmlElement, fallback: string): string {
  const name = child(track, 'Name');
  return (valueOf(name, 'EffectiveName') ?? '').trim() || (valueOf(name, 'UserName') ?? '').trim() || fallback;
}

interface ClipContext {
  map: TempoMap;
  startBpm: number;
  trackName: string;
  warnings: string[];
  counts: { missingMedia: number };
}

/** The notes of a MIDI clip, in seconds from the clip start; loops are unrolled over the clip. */
function midiNotes(clip: XmlElement, contentStart: number, clipBeats: number, context: ClipContext): DawImportNote[] {
  const secondsPerBeat = 60 / context.startBpm;
  const limits: string[] = [];
  const raw: { pitch: number; velocity: number; beat: number; length: number; muted: boolean }[] = [];
  collect: for (const keyTrack of descendants(child(clip, 'Notes'), 'KeyTrack')) {
    const pitch = numberValueOf(keyTrack, 'MidiKey') ?? 60;
    for (const event of descendants(child(keyTrack, 'Notes'), 'MidiNoteEvent')) {
      if (raw.length >= MAX_CLIP_NOTES) {
        limits.push('note limit');
        break collect;
      }
      raw.push({
        pitch,
        velocity: attrNumber(event, 'Velocity') ?? 100,
        beat: (attrNumber(event, 'Time') ?? 0) - contentStart,
        length: attrNumber(event, 'Duration') ?? 0,
        muted: attr(event, 'IsEnabled') === 'false',
      });
    }
  }
  raw.sort((a, b) => a.beat - b.beat);
  const loop = child(clip, 'Loop');
  const loopBeats = (numberValueOf(loop, 'LoopEnd') ?? 0) - contentStart;
  let placed: typeof raw;
  if (flagValueOf(loop, 'LoopOn') && loopBeats > 0 && clipBeats - loopBeats > LOOP_EPSILON) {
    const needed = Math.ceil(clipBeats / loopBeats);
    const passes = Math.min(needed, MAX_LOOP_PASSES);
    if (needed > MAX_LOOP_PASSES) limits.push(`loop repeat limit (${MAX_LOOP_PASSES} passes)`);
    const first = raw.filter((note) => note.beat >= 0 && note.beat < loopBeats);
    placed = [];
    unroll: for (let pass = 0; pass < passes; pass++) {
      for (const note of first) {
        const beat = note.beat + pass * loopBeats;
        if (beat >= clipBeats) continue;
        if (placed.length >= MAX_CLIP_NOTES) {
          if (!limits.includes('note limit')) limits.push('note limit');
          break unroll;
        }
        placed.push({ ...note, beat, length: Math.min(note.length, clipBeats - beat) });
      }
    }
  } else {
    placed = raw.filter((note) => note.beat >= 0 && note.beat < clipBeats);
  }
  for (const limit of limits)
    context.warnings.push(`"${context.trackName}": some MIDI was truncated at the importer's ${limit}`);
  return placed.map((note) =>
    makeNote(note.pitch, note.velocity, note.beat * secondsPerBeat, note.length * secondsPerBeat, 0, note.muted),
  );
}

/** Seconds into the audio for a beat of warped content, through the warp markers. */
function warpSeconds(markers: { beat: number; second: number }[], beat: number, bpm: number): number {
  const [first, second] = markers;
  if (!first) return (beat * 60) / bpm;
  if (!second) return first.second + ((beat - first.beat) * 60) / bpm;
  let index = markers.findIndex((marker) => marker.beat > beat) - 1;
  if (index < 0) index = beat < first.beat ? 0 : markers.length - 2;
  index = Math.min(Math.max(index, 0), markers.length - 2);
  const a = markers[index] as { beat: number; second: number };
  const b = markers[index + 1] as { beat: number; second: number };
  const span = b.beat - a.beat || 1;
  return a.second + ((beat - a.beat) * (b.second - a.second)) / span;
}

function audioFields(
  clip: XmlElement,
  contentStart: number,
  duration: number,
  startBpm: number,
): Partial<DawImportClip> {
  const fields: Partial<DawImportClip> = {};
  const fileRef = childAt(clip, 'SampleRef/FileRef');
  const elements = children(child(fileRef, 'RelativePath'), 'RelativePathElement');
  const name = valueOf(fileRef, 'Name');
  const references = [
    valueOf(fileRef, 'RelativePath'),
    elements.length > 0 && name
      ? `${elements.map((element) => attr(element, 'Dir') ?? '').join('/')}/${name}`
      : undefined,
    valueOf(fileRef, 'Path'),
    name,
  ].filter((reference): reference is string => reference !== undefined && reference.trim() !== '');
  const unique = [...new Set(references)];
  if (unique[0]) fields.mediaPath = unique[0];
  if (unique.length > 1) fields.mediaPathFallbacks = unique.slice(1);

  fields.offset = contentStart;
  if (flagValueOf(clip, 'IsWarped')) {
    const markers = children(child(clip, 'WarpMarkers'), 'WarpMarker')
      .map((marker) => ({ beat: attrNumber(marker, 'BeatTime') ?? NaN, second: attrNumber(marker, 'SecTime') ?? NaN }))
      .filter(({ beat, second }) => Number.isFinite(beat) && Number.isFinite(second))
      .sort((a, b) => a.beat - b.beat);
    const first = markers[0];
    const last = markers[markers.length - 1];
    if (first && last && markers.length >= 2 && last.beat > first.beat && last.second > first.second) {
      const bpm = ((last.beat - first.beat) / (last.second - first.second)) * 60;
      if (bpm > 20 && bpm < 400) fields.originalBpm = bpm;
    }
    fields.offset = warpSeconds(markers, contentStart, fields.originalBpm ?? startBpm);
  }
  const fades = child(clip, 'Fades');
  const fadeIn = numberValueOf(fades, 'FadeInLength') ?? 0;
  const fadeOut = numberValueOf(fades, 'FadeOutLength') ?? 0;
  if (fadeIn > 0) fields.fadeIn = Math.min(fadeIn, duration / 2);
  if (fadeOut > 0) fields.fadeOut = Math.min(fadeOut, duration / 2);
  const pitch = (numberValueOf(clip, 'PitchCoarse') ?? 0) + (numberValueOf(clip, 'PitchFine') ?? 0) / 100;
  if (Math.abs(pitch) > 0.001) fields.pitchShift = pitch;
  return fields;
}

function readClip(clip: XmlElement, context: ClipContext): DawImportClip | undefined {
  const startBeat = numberValueOf(clip, 'CurrentStart');
  const endBeat = numberValueOf(clip, 'CurrentEnd');
  if (startBeat === undefined || endBeat === undefined || !(endBeat > startBeat)) return undefined;
  const startTime = context.map.seconds(startBeat);
  const duration = context.map.seconds(endBeat) - startTime;
  const midi = clip.tag === 'MidiClip';
  const loop = child(clip, 'Loop');
  const contentStart = (numberValueOf(loop, 'LoopStart') ?? 0) + (numberValueOf(loop, 'StartRelative') ?? 0);
  const result = makeClip({
    name: valueOf(clip, 'Name')?.trim() || (midi ? 'MIDI Clip' : 'Audio Clip'),
    startTime,
    duration,
    muted: flagValueOf(clip, 'Disabled'),
    loopEnabled: flagValueOf(loop, 'LoopOn'),
  });
  if (midi) {
    result.midiNotes = midiNotes(clip, contentStart, endBeat - startBeat, context);
  } else {
    Object.assign(result, audioFields(clip, contentStart, duration, context.startBpm));
    if (!result.mediaPath) context.counts.missingMedia++;
  }
  return result;
}

function arrangementClips(track: XmlElement): XmlElement[] {
  const sequencer = childAt(track, 'DeviceChain/MainSequencer');
  // MIDI tracks keep arrangement clips under ClipTimeable, audio tracks (Live 11) under Sample.
  const events =
    childAt(sequencer, 'ClipTimeable/ArrangerAutomation/Events') ??
    childAt(sequencer, 'Sample/ArrangerAutomation/Events');
  return (events?.children ?? []).filter((clip) => clip.tag === 'AudioClip' || clip.tag === 'MidiClip');
}

function readTrack(
  element: XmlElement,
  name: string,
  returnNames: string[],
  context: Omit<ClipContext, 'trackName'>,
): DawImportTrack {
  const mixer = childAt(element, 'DeviceChain/Mixer');
  const track = makeTrack({
    name,
    kind: TRACK_KINDS[element.tag] ?? 'unknown',
    volume: numberValueOf(child(mixer, 'Volume'), 'Manual') ?? 1,
    pan: numberValueOf(child(mixer, 'Pan'), 'Manual') ?? 0,
    muted: valueOf(child(mixer, 'Speaker'), 'Manual') === 'false',
    solo: flagValueOf(element, 'Solo') || flagValueOf(mixer, 'Solo'),
  });
  const sends = children(child(mixer, 'Sends'), 'TrackSendHolder').flatMap((holder, index) => {
    const amount = numberValueOf(child(holder, 'Send'), 'Manual') ?? 0;
    const target = returnNames[index];
    return target !== undefined && amount > 0.0001 ? [{ targetName: target, amount, preFader: false }] : [];
  });
  if (sends.length > 0) track.sends = sends;
  const devices = childAt(element, 'DeviceChain/DeviceChain/Devices')?.children.map((device) => device.tag) ?? [];
  if (devices.length > 0) track.deviceNames = devices;

  const clipContext: ClipContext = { ...context, trackName: name };
  const clips = arrangementClips(element);
  track.clips = clips.flatMap((clip) => readClip(clip, clipContext) ?? []);
  if (clips.length === 0) {
    const slots = childAt(element, 'DeviceChain/MainSequencer/ClipSlotList');
    const sessionClips = descendants(slots, 'AudioClip').length + descendants(slots, 'MidiClip').length;
    if (sessionClips > 0)
      context.warnings.push(
        `"${name}": ${sessionClips} Session-view clip(s) skipped — only the Arrangement is imported`,
      );
  }
  return track;
}

export function parseAbleton(text: string, projectName: string): Result<DawImport> {
  const document = parseXml(text, (_tag, parent) => parent === 'Devices');
  if (!document.ok) return document;
  const root = document.value;
  if (root.tag !== 'Ableton') return failed('DawImportError', 'Not an Ableton Live Set');
  const liveSet = child(root, 'LiveSet');
  if (!liveSet) return failed('DawImportError', 'Live Set contains no <LiveSet> element');

  const warnings: string[] = [];
  const master = child(liveSet, 'MasterTrack') ?? child(liveSet, 'MainTrack');
  const { start, map } = readTempo(master, warnings);
  const signature = descendants(liveSet, 'RemoteableTimeSignature', 1)[0];
  const numerator = numberValueOf(signature, 'Numerator');
  const denominator = numberValueOf(signature, 'Denominator');

  const elements = (child(liveSet, 'Tracks')?.children ?? []).filter((element) => element.tag in TRACK_KINDS);
  const names = elements.map((element, index) =>
    trackName(element, `${element.tag.replace('Track', '')} ${index + 1}`),
  );
  const returns = elements.flatMap((element, index) => (element.tag === 'ReturnTrack' ? [index] : []));
  returns.forEach((trackIndex, returnIndex) => {
    const own = trackName(elements[trackIndex] as XmlElement, '');
    names[trackIndex] = own || `Return ${String.fromCharCode(65 + (returnIndex % 26))}`;
  });
  const returnNames = returns.map((index) => names[index] as string);
  const counts = { missingMedia: 0 };
  const tracks = elements.map((element, index) =>
    readTrack(element, names[index] as string, returnNames, { map, startBpm: start, warnings, counts }),
  );

  if (map.segments.length > 1) warnings.push(`Tempo map imported with ${map.segments.length} tempo changes`);
  if (counts.missingMedia > 0) warnings.push(`${counts.missingMedia} audio clip(s) had no sample reference in the set`);
  const markers = children(childAt(liveSet, 'Locators/Locators'), 'Locator')
    .map((locator) => ({
      name: valueOf(locator, 'Name')?.trim() || 'Locator',
      time: map.seconds(numberValueOf(locator, 'Time') ?? 0),
    }))
    .sort((a, b) => a.time - b.time);
  const masterVolume = numberValueOf(childAt(master, 'DeviceChain/Mixer/Volume'), 'Manual');
  const producer = attr(root, 'Creator');
  return ok(
    finishImport({
      format: 'ableton',
      ...(producer ? { producer } : {}),
      name: projectName,
      bpm: Math.round(start * 100) / 100,
      timeSignature: [numerator ?? 4, denominator ?? 4],
      tempoChanges: map.segments.map(({ second, bpm }) => ({ time: second, bpm })),
      tracks,
      markers,
      ...(masterVolume !== undefined ? { masterVolume } : {}),
      warnings,
    }),
  );
}
