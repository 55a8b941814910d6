import { dbToGain } from '../../audio/decibels';
import { readNumber, readRecord, type Fields } from '../readers';

/**
 * The client of the optional native audio engine (`quorvaleNative`). The engine is outside this
 * system: everything it sends back is read defensively, and the page keeps its own copy of the
 * latest snapshot so that meters and the playhead never wait on the engine.
 */

export interface NativeEngine {
  available: unknown;
  call(name: string, args?: Record<string, unknown>): Promise<unknown>;
  subscribe(listener: (snapshot: unknown) => void): () => void;
  onMidi?(listener: (message: { bytes: number[]; deviceId: unknown }) => void): () => void;
}

declare global {
  interface Window {
    quorvaleNative?: NativeEngine;
  }
}

export type StereoLevel = [number, number];

export interface EngineSnapshot {
  playheadSeconds: number;
  isPlaying: boolean;
  master: StereoLevel;
  meters: StereoLevel[];
  droppedCommands: number;
  inputPeaks: number[];
  record: { active: boolean; writtenFrames: number; droppedFrames: number };
  inputDrift: { droppedFrames: number; correctedFrames: number };
}

export interface MidiSources {
  running: boolean;
  error?: string;
  thru: boolean;
  selectedSourceId: string;
  selectedSourceMissing: boolean;
  sources: { id: string; name: string; manufacturer: string }[];
}

export const ENGINE_UNAVAILABLE_TEXT = 'the native engine is not available';

/** Below this the engine is sent true silence rather than a vanishing gain. */
const SILENCE_DB = -144;
const CALIBRATION_SETTLE_SECONDS = 1.2;

/** The engine's replies as fields; anything else reads as no fields at all. */
function asObject(value: unknown): Fields {
  return readRecord(value) ?? {};
}

function level(value: unknown): StereoLevel {
  return Array.isArray(value) ? [readNumber(value[0]), readNumber(value[1])] : [0, 0];
}

function emptySnapshot(): EngineSnapshot {
  return {
    playheadSeconds: 0,
    isPlaying: false,
    master: [0, 0],
    meters: [],
    droppedCommands: 0,
    inputPeaks: [],
    record: { active: false, writtenFrames: 0, droppedFrames: 0 },
    inputDrift: { droppedFrames: 0, correctedFrames: 0 },
  };
}

export function readSnapshot(value: unknown): EngineSnapshot {
  const fields = asObject(value);
  const record = asObject(fields.record);
  const drift = asObject(fields.inputDrift);
  return {
    playheadSeconds: readNumber(fields.playheadSeconds),
    isPlaying: fields.isPlaying === true,
    master: level(fields.master),
    meters: Array.isArray(fields.meters) ? fields.meters.map(level) : [],
    droppedCommands: readNumber(fields.droppedCommands),
    inputPeaks: Array.isArray(fields.inputPeaks) ? fields.inputPeaks.map((peak) => readNumber(peak)) : [],
    record: {
      active: record.active === true,
      writtenFrames: readNumber(record.writtenFrames),
      droppedFrames: readNumber(record.droppedFrames),
    },
    inputDrift: { droppedFrames: readNumber(drift.droppedFrames), correctedFrames: readNumber(drift.correctedFrames) },
  };
}

/**
 * The gain sent for a fader position. −∞ dB (a fader pulled fully down) is silence like anything
 * at or below −144 dB; only a value that is not a level at all (NaN, +∞) falls back to unity.
 */
export function engineGain(db: number): number {
  if (db === -Infinity || db <= SILENCE_DB) return 0;
  if (!Number.isFinite(db)) return 1;
  return dbToGain(db);
}

export interface TrackMaps {
  index: Map<string, number>;
  id: Map<string, string>;
}

/**
 * Pairs project tracks with the engine's reply tracks. When the engine answers with the project's
 * own ids, tracks pair by id, so a track the engine skipped cannot shift the others onto the wrong
 * engine track. Otherwise pairing by position is trusted only when every reply track is well
 * formed and the counts agree; any other reply maps nothing, and controls for unmapped tracks
 * are not sent.
 */
export function buildTrackMaps(projectTrackIds: readonly string[], replyTracks: unknown): TrackMaps {
  const maps: TrackMaps = { index: new Map(), id: new Map() };
  if (!Array.isArray(replyTracks)) return maps;
  const entries = replyTracks.map((track) => {
    const fields = asObject(track);
    const index = fields.index;
    const id = fields.id;
    const validIndex = typeof index === 'number' && Number.isInteger(index) && index >= 0;
    const validId = typeof id === 'string' || (typeof id === 'number' && Number.isFinite(id));
    return validIndex && validId ? { index, id: String(id) } : undefined;
  });
  const wanted = new Set(projectTrackIds);
  const byId = entries.some((entry) => entry && wanted.has(entry.id));
  if (byId) {
    for (const entry of entries) {
      if (!entry || !wanted.has(entry.id) || maps.index.has(entry.id)) continue;
      maps.index.set(entry.id, entry.index);
      maps.id.set(entry.id, entry.id);
    }
    return maps;
  }
  if (entries.length !== projectTrackIds.length || entries.some((entry) => !entry)) return maps;
  projectTrackIds.forEach((trackId, position) => {
    const entry = entries[position];
    if (!entry) return;
    maps.index.set(trackId, entry.index);
    maps.id.set(trackId, entry.id);
  });
  return maps;
}

export function readMidiSources(value: unknown): MidiSources {
  const fields = asObject(value);
  const result: MidiSources = {
    running: fields.running === true,
    thru: fields.thru !== false,
    selectedSourceId:
      fields.selectedSourceId === null || fields.selectedSourceId === undefined ? '' : String(fields.selectedSourceId),
    selectedSourceMissing: fields.selectedSourceMissing === true,
    sources: Array.isArray(fields.sources)
      ? fields.sources.map((source) => {
          const entry = asObject(source);
          return {
            id: entry.id === undefined || entry.id === null ? '' : String(entry.id),
            name: typeof entry.name === 'string' && entry.name.trim() !== '' ? entry.name : 'MIDI Device',
            manufacturer: typeof entry.manufacturer === 'string' ? entry.manufacturer : '',
          };
        })
      : [],
  };
  if (typeof fields.error === 'string') result.error = fields.error;
  return result;
}

const NOT_RUNNING: MidiSources = {
  running: false,
  thru: true,
  selectedSourceId: '',
  selectedSourceMissing: false,
  sources: [],
};

/** The native engine host's object in this page, when one is there and available. */
export function nativeEngine(): NativeEngine | undefined {
  const candidate = (globalThis as { quorvaleNative?: NativeEngine }).quorvaleNative;
  return candidate && candidate.available === true && typeof candidate.call === 'function' ? candidate : undefined;
}

export interface EngineProject {
  bpm: number;
  masterVolume?: number;
  tracks: readonly ({ id: string } & Record<string, unknown>)[];
}

export interface LoadReply {
  tracks: unknown[];
  warnings: string[];
}

export interface CalibrationResult {
  ok: boolean;
  roundTripMs: number;
  hardwareMs: number;
  spreadMs: number;
  found: number;
  played: number;
}

const sleep = (seconds: number) => new Promise((resolve) => setTimeout(resolve, seconds * 1000));

/** Creates the page's one engine client; `engineClient` below is that instance. */
export function createEngineClient() {
  let snapshot = emptySnapshot();
  let maps: TrackMaps = { index: new Map(), id: new Map() };
  let subscribed = false;

  /** The engine, after making sure its snapshots are being copied. */
  function connected(): NativeEngine | undefined {
    const native = nativeEngine();
    if (native && !subscribed && typeof native.subscribe === 'function') {
      subscribed = true;
      native.subscribe((next) => {
        snapshot = readSnapshot(next);
      });
    }
    return native;
  }

  function required(): NativeEngine {
    const native = connected();
    if (!native) throw new Error(ENGINE_UNAVAILABLE_TEXT);
    return native;
  }

  /** Track controls are fire-and-forget: a slow engine must not hold up a fader drag. */
  function sendTrackControl(name: string, trackId: string, value: number | boolean): void {
    const native = connected();
    const index = maps.index.get(trackId);
    if (!native || index === undefined) return;
    native.call(name, { trackId: String(index), value }).catch(() => undefined);
  }

  async function send(name: string, args?: Record<string, unknown>): Promise<void> {
    const native = connected();
    if (native) await native.call(name, args);
  }

  return {
    isAvailable: () => nativeEngine() !== undefined,
    snapshot: () => {
      connected();
      return snapshot;
    },
    meter(trackId: string): StereoLevel {
      connected();
      const index = maps.index.get(trackId);
      return (index !== undefined && snapshot.meters[index]) || [0, 0];
    },
    engineTrackIndex: (trackId: string) => maps.index.get(trackId),

    async loadProject(project: EngineProject, baseDir?: string): Promise<LoadReply | undefined> {
      const native = connected();
      if (!native) return undefined;
      const json = JSON.stringify({
        schema: 'quorvale-project',
        version: 1,
        project: { bpm: project.bpm, masterVolume: project.masterVolume ?? 1, tracks: project.tracks },
      });
      const reply = asObject(
        await native.call('loadProjectJSON', baseDir === undefined ? { json } : { json, baseDir }),
      );
      const tracks = Array.isArray(reply.tracks) ? reply.tracks : [];
      maps = buildTrackMaps(
        project.tracks.map((track) => track.id),
        tracks,
      );
      const warnings = Array.isArray(reply.warnings)
        ? reply.warnings.filter((warning): warning is string => typeof warning === 'string')
        : [];
      return { tracks, warnings };
    },

    async play(fromSeconds?: number): Promise<void> {
      if (fromSeconds !== undefined && fromSeconds > 0) await send('seek', { seconds: fromSeconds });
      await send('play');
    },
    stop: () => send('stop'),
    seek: (seconds: number) => send('seek', { seconds }),

    setTrackVolume: (trackId: string, db: number) => sendTrackControl('setTrackVolume', trackId, engineGain(db)),
    setTrackPan: (trackId: string, pan: number) => sendTrackControl('setTrackPan', trackId, pan),
    setTrackMuted: (trackId: string, muted: boolean) => sendTrackControl('setTrackMuted', trackId, muted),
    setTrackSoloed: (trackId: string, soloed: boolean) => sendTrackControl('setTrackSoloed', trackId, soloed),

    async inputOpen(device: string, channels: number, bufferFrames = 256): Promise<number> {
      const reply = asObject(
        await required().call('inputOpen', {
          device,
          channels: Math.max(1, Math.floor(readNumber(channels, 1))),
          bufferFrames,
        }),
      );
      return readNumber(reply.channels);
    },
    inputClose: () =>
      required()
        .call('inputClose')
        .then(() => undefined),
    async inputSetRoute(channel: number, trackId: string | undefined): Promise<void> {
      const engineId = trackId === undefined ? undefined : maps.id.get(trackId);
      await required().call('inputSetRoute', engineId === undefined ? { channel } : { channel, trackId: engineId });
    },
    inputSetMonitor: (enabled: boolean) =>
      required()
        .call('inputSetMonitor', { enabled })
        .then(() => undefined),

    async recordStart(fromSeconds: number, untilSeconds?: number): Promise<void> {
      const args: Fields = { fromSeconds: Math.max(0, fromSeconds) };
      if (untilSeconds !== undefined) args.untilSeconds = Math.max(0, untilSeconds);
      await required().call('recordStart', args);
    },
    recordSetUntil: (untilSeconds?: number) =>
      required()
        .call('recordSetUntil', untilSeconds === undefined ? undefined : { untilSeconds })
        .then(() => undefined),
    /** The raw reply: turning segments into takes belongs to recording. */
    recordStop: () => required().call('recordStop'),
    recordStatus: () => required().call('recordStatus'),

    async calibrate(impulses = 5, spacingSeconds = 0.5): Promise<CalibrationResult> {
      const native = required();
      const started = asObject(await native.call('calibrateStart', { impulses, spacingSeconds }));
      const usedImpulses = readNumber(started.impulses, impulses);
      const usedSpacing = readNumber(started.spacingSeconds, spacingSeconds);
      await sleep(usedImpulses * usedSpacing + CALIBRATION_SETTLE_SECONDS);
      const result = asObject(await native.call('calibrateFinish'));
      return {
        ok: result.ok === true,
        roundTripMs: readNumber(result.roundTripMs),
        hardwareMs: readNumber(result.hardwareMs),
        spreadMs: readNumber(result.spreadMs),
        found: readNumber(result.found),
        played: readNumber(result.played),
      };
    },
    setHardwareLatency: (ms: number) => send('setHardwareLatency', { ms: Math.max(0, readNumber(ms)) }),

    async midiSources(): Promise<MidiSources> {
      const native = connected();
      if (!native) return { ...NOT_RUNNING };
      try {
        return readMidiSources(await native.call('midiSources'));
      } catch {
        return { ...NOT_RUNNING };
      }
    },
    midiSelectSource: (id: string | null) =>
      send('midiSelectSource', { id: id === null || id === '' ? null : Number(id) }).catch(() => undefined),
    midiSetThru: (value: boolean) => send('midiSetThru', { value }).catch(() => undefined),
    /** The thru target: `trackId` is the project id of the first live-instrument track, or null. */
    midiSetTarget: (trackId: string | null) => {
      const index = trackId === null ? undefined : maps.index.get(trackId);
      if (trackId !== null && index === undefined) return Promise.resolve();
      return send('midiSetTarget', { trackId: index === undefined ? null : String(index) }).catch(() => undefined);
    },
    midiPanic: () => send('midiPanic').catch(() => undefined),
    onMidi(listener: (message: { bytes: number[]; deviceId: unknown }) => void): () => void {
      const native = connected();
      return native?.onMidi ? native.onMidi(listener) : () => undefined;
    },
  };
}

export type EngineClient = ReturnType<typeof createEngineClient>;

export const engineClient = createEngineClient();
