/** REAPER projects (.rpp): nested text chunks "<NAME params … >" holding lines of tokens. */
import { failed, ok, type Result } from '../result';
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
} from './model';

const MAX_MIDI_EVENTS = 200_000;

interface Chunk {
  name: string;
  params: string[];
  lines: string[][];
  chunks: Chunk[];
}

/** Splits at spaces and tabs; a token opening with ", ' or ` runs to the next same quote. */
export function tokenize(line: string): string[] {
  const tokens: string[] = [];
  let at = 0;
  while (at < line.length) {
    const c = line[at] as string;
    if (c === ' ' || c === '\t') {
      at++;
      continue;
    }
    if (c === '"' || c === "'" || c === '`') {
      const close = line.indexOf(c, at + 1);
      const end = close === -1 ? line.length : close;
      tokens.push(line.slice(at + 1, end));
      at = end + 1;
      continue;
    }
    let end = at;
    while (end < line.length && line[end] !== ' ' && line[end] !== '\t') end++;
    tokens.push(line.slice(at, end));
    at = end;
  }
  return tokens;
}

function readChunks(text: string): Chunk | undefined {
  let root: Chunk | undefined;
  const open: Chunk[] = [];
  for (const raw of text.split(/\r?\n|\r/)) {
    const line = raw.trim();
    if (line === '') continue;
    if (line.startsWith('<')) {
      const [name = '', ...params] = tokenize(line.slice(1));
      const chunk: Chunk = { name, params, lines: [], chunks: [] };
      const parent = open[open.length - 1];
      if (parent) parent.chunks.push(chunk);
      else if (root) continue;
      else root = chunk;
      open.push(chunk);
    } else if (line === '>') {
      if (open.length > 1) open.pop();
    } else {
      open[open.length - 1]?.lines.push(tokenize(line));
    }
  }
  return root;
}

function line(chunk: Chunk, name: string): string[] | undefined {
  return chunk.lines.find((tokens) => tokens[0] === name);
}

function number(tokens: string[] | undefined, index: number): number | undefined {
  const text = tokens?.[index];
  if (text === undefined || text.trim() === '') return undefined;
  const value = Number(text);
  return Number.isFinite(value) ? value : undefined;
}

function subChunk(chunk: Chunk, name: string): Chunk | undefined {
  return chunk.chunks.find((candidate) => candidate.name === name);
}

function midiNotes(source: Chunk, bpm: number, playRate: number, length: number): DawImportNote[] {
  const ticksPerQuarter = number(line(source, 'HASDATA'), 2) || 960;
  const secondsPerTick = 60 / bpm / playRate / ticksPerQuarter;
  const open = new Map<number, { start: number; velocity: number }>();
  const notes: DawImportNote[] = [];
  let ticks = 0;
  let events = 0;
  for (const tokens of source.lines) {
    if (tokens[0] !== 'E' && tokens[0] !== 'e') continue;
    if (++events > MAX_MIDI_EVENTS) break;
    ticks += number(tokens, 1) ?? 0;
    const time = ticks * secondsPerTick;
    const status = parseInt(tokens[2] ?? '', 16);
    const pitch = parseInt(tokens[3] ?? '', 16);
    const velocity = parseInt(tokens[4] ?? '', 16);
    if (!Number.isFinite(status) || !Number.isFinite(pitch)) continue;
    const kind = status & 0xf0;
    if (kind === 0x90 && velocity > 0) {
      open.set(pitch, { start: time, velocity });
    } else if (kind === 0x80 || kind === 0x90) {
      const started = open.get(pitch);
      if (!started) continue;
      open.delete(pitch);
      notes.push(makeNote(pitch, started.velocity, started.start, time - started.start, status & 0x0f));
    }
  }
  const end = ticks * secondsPerTick;
  for (const [pitch, started] of open)
    notes.push(makeNote(pitch, started.velocity, started.start, end - started.start, 0));
  return notes.filter((note) => note.startTime <= length).sort((a, b) => a.startTime - b.startTime);
}

function readItem(item: Chunk, bpm: number): { clip: DawImportClip; midi: boolean } | undefined {
  const position = number(line(item, 'POSITION'), 1);
  const length = number(line(item, 'LENGTH'), 1);
  if (position === undefined || length === undefined || !(length > 0)) return undefined;
  const playRate = line(item, 'PLAYRATE');
  const rate = number(playRate, 1) || 1;
  const clip = makeClip({
    name: line(item, 'NAME')?.[1] || 'Item',
    startTime: position,
    duration: length,
    offset: number(line(item, 'SOFFS'), 1) ?? 0,
    muted: number(line(item, 'MUTE'), 1) === 1,
    loopEnabled: number(line(item, 'LOOP'), 1) === 1,
    fadeIn: Math.min(Math.max(0, number(line(item, 'FADEIN'), 2) ?? 0), length / 2),
    fadeOut: Math.min(Math.max(0, number(line(item, 'FADEOUT'), 2) ?? 0), length / 2),
  });
  const pitch = number(playRate, 3) ?? 0;
  if (Math.abs(pitch) > 0.001) clip.pitchShift = pitch;
  let source = subChunk(item, 'SOURCE');
  let midi = false;
  if (source?.params[0] === 'SECTION') {
    clip.offset += number(line(source, 'STARTPOS'), 1) ?? 0;
    source = subChunk(source, 'SOURCE');
  }
  if (source && (source.params[0] === 'MIDI' || source.params[0] === 'MIDIPOOL')) {
    midi = true;
    clip.midiNotes = midiNotes(source, bpm, rate, length);
  } else if (source) {
    const file = line(source, 'FILE')?.[1];
    if (file) clip.mediaPath = file;
  }
  return { clip, midi };
}

const PLUGIN_CHUNK = /^(VST|AU|CLAP)/;

function readTrack(chunk: Chunk, index: number, bpm: number): DawImportTrack {
  const volpan = line(chunk, 'VOLPAN');
  const mutesolo = line(chunk, 'MUTESOLO');
  const items = chunk.chunks
    .filter((candidate) => candidate.name === 'ITEM')
    .flatMap((item) => readItem(item, bpm) ?? []);
  const track = makeTrack({
    name: line(chunk, 'NAME')?.[1] || `Track ${index + 1}`,
    kind:
      number(line(chunk, 'ISBUS'), 1) === 1
        ? 'bus'
        : items.length > 0 && items.every((item) => item.midi)
          ? 'midi'
          : 'audio',
    volume: number(volpan, 1) ?? 1,
    pan: Math.min(1, Math.max(-1, number(volpan, 2) ?? 0)),
    muted: mutesolo?.[1] === '1',
    solo: mutesolo?.[2] === '1',
    clips: items.map((item) => item.clip),
  });
  const devices = (subChunk(chunk, 'FXCHAIN')?.chunks ?? [])
    .filter((fx) => PLUGIN_CHUNK.test(fx.name) || fx.name === 'JS')
    .map((fx) => fx.params[0] || fx.name);
  if (devices.length > 0) track.deviceNames = devices;
  return track;
}

export function parseReaper(text: string, projectName: string): Result<DawImport> {
  const project = readChunks(text);
  if (!project || project.name !== 'REAPER_PROJECT') return failed('DawImportError', 'Not a REAPER project file');
  const warnings: string[] = [];
  const tempo = line(project, 'TEMPO');
  const rawBpm = number(tempo, 1) ?? 0;
  const bpm = studioTempo(rawBpm > 0 ? rawBpm : DEFAULT_BPM, warnings);
  if (subChunk(project, 'TEMPOENVEX'))
    warnings.push('Tempo envelope was skipped — the project imports at a fixed tempo');
  const markers = project.lines
    .filter((tokens) => tokens[0] === 'MARKER' && tokens.length >= 4)
    .map((tokens) => ({ name: tokens[3] || 'Marker', time: number(tokens, 2) ?? 0 }));
  const tracks = project.chunks
    .filter((chunk) => chunk.name === 'TRACK')
    .map((chunk, index) => readTrack(chunk, index, bpm));
  const masterVolume = number(line(project, 'MASTER_VOLUME'), 1);
  const version = project.params[1];
  return ok(
    finishImport({
      format: 'reaper',
      producer: version ? `REAPER ${version}` : 'REAPER',
      name: projectName,
      bpm,
      timeSignature: [number(tempo, 2) || 4, number(tempo, 3) || 4],
      tracks,
      markers,
      ...(masterVolume !== undefined ? { masterVolume } : {}),
      warnings,
    }),
  );
}
