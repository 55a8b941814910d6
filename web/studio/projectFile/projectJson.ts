/**
 * The portable project file ("quorvale-project", version 1): export of the open project, with the
 * clips' audio embedded on request, and import in two modes, replacing the project or merging its
 * tracks into it. An import is one undoable update, and its caller gets an undo action that also
 * removes the audio the import uploaded.
 */
import { currentSession } from '../../services/backend';
import { generateId } from '../ids';
import { MAX_TRACKS, clampNumber, paletteColor, type NumberRule } from '../model/defaults';
import { createTrack } from '../model/factories';
import { isRecord } from '../../services/readers';
import { readProject, readTrack } from '../model/read';
import type { Clip, Project, Track } from '../model/types';
import { studioStore, updateProject } from '../store/studioStore';
import { mapTrackUrls, mediaUrlSigner, toPublicForm, type MediaUrlSigner } from '../media/mediaUrls';
import { repairMidiTiming } from '../storedForm/midiTimingRepair';
import { sanitizeValue } from '../storedForm/sanitize';
import { deleteSounds, uploadSound, type UploadedSound } from '../../services/backend/sounds';

export const PROJECT_SCHEMA = 'quorvale-project';
export const PROJECT_FORMAT_VERSION = 1;
/** Embedded audio larger than this (as data-URL text) is not imported. */
export const MAX_EMBEDDED_AUDIO_CHARS = 50 * 1024 * 1024;
/** Imported track levels: a file may carry any number, the mixer's faders stop at unity. */
const IMPORT_VOLUME: NumberRule = { fallback: 0.8, min: 0, max: 1 };
const IMPORT_PAN: NumberRule = { fallback: 0, min: -1, max: 1 };

export type ImportMode = 'replace' | 'mergeTracks';

/**
 * The project as a file holds it: the arrangement with the id it had where it was written. Files
 * in the hands of users and peers carry the id, so export keeps writing it; import never adopts it.
 */
export type FileProject = Project & { id: string };

export interface ProjectExport {
  schema: typeof PROJECT_SCHEMA;
  version: typeof PROJECT_FORMAT_VERSION;
  exportedAt: string;
  hasEmbeddedAudio?: true;
  partial?: { trackNames: string[] };
  project: FileProject;
}

export interface ExportOptions {
  embedAudio?: boolean;
  trackNames?: string[];
}

export interface ExportResult {
  payload: ProjectExport;
  /** The file's text: two-space indented JSON. */
  text: string;
  message: string;
}

export type ImportResult =
  { ok: true; message: string; warnings: string[]; undo: () => Promise<void> } | { ok: false; error: string };

/** What an import needs from the world; the studio's own by default, replaceable in tests. */
export interface ImportContext {
  userId(): Promise<string | null>;
  upload(userId: string, fileName: string, blob: Blob): Promise<UploadedSound>;
  remove(paths: string[]): Promise<void>;
}

export const studioImportContext: ImportContext = {
  userId: async () => (await currentSession().catch(() => null))?.user.id ?? null,
  upload: uploadSound,
  remove: deleteSounds,
};

// ---------------------------------------------------------------------------------------------
// Export

export function formatByteSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 * 1024) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}

async function asDataUrl(url: string): Promise<string> {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`HTTP ${response.status}`);
  const blob = await response.blob();
  const bytes = new Uint8Array(await blob.arrayBuffer());
  let binary = '';
  const CHUNK = 0x8000;
  for (let i = 0; i < bytes.length; i += CHUNK) binary += String.fromCharCode(...bytes.subarray(i, i + CHUNK));
  return `data:${blob.type || 'application/octet-stream'};base64,${btoa(binary)}`;
}

/** The clip with a copy of its audio, fetched from `playable` (its signed address when stored). */
async function embedClipAudio(clip: Clip, playable: string): Promise<Clip> {
  try {
    return { ...clip, audioData: await asDataUrl(playable) } as Clip;
  } catch (error) {
    // The file stays usable: the clip keeps its address, only the copy of its audio is missing.
    console.warn(`[project file] could not embed the audio of clip "${clip.name}"`, error);
    return clip;
  }
}

async function withEmbeddedAudio(tracks: Track[], signer: Pick<MediaUrlSigner, 'sign'>): Promise<Track[]> {
  const fetched = (clip: Clip) => Boolean(clip.audioUrl && !clip.audioUrl.startsWith('data:'));
  const urls = tracks.flatMap((t) => t.clips.filter(fetched).map((c) => c.audioUrl as string));
  const signed = await signer.sign(urls);
  return Promise.all(
    tracks.map(async (track) => ({
      ...track,
      clips: await Promise.all(
        track.clips.map((clip) => {
          const url = clip.audioUrl as string;
          return fetched(clip) ? embedClipAudio(clip, signed.get(url) ?? url) : clip;
        }),
      ),
    })),
  );
}

/**
 * The project as a file. Stored audio addresses are written in their lasting public form, never
 * as signed ones, which expire and would hand out access to whoever gets the file.
 */
export async function exportProjectJSON(
  project: FileProject,
  options: ExportOptions = {},
  signer: Pick<MediaUrlSigner, 'sign'> = mediaUrlSigner,
): Promise<ExportResult> {
  const { embedAudio = false, trackNames } = options;
  const wanted = trackNames?.map((name) => name.trim().toLowerCase());
  // Live objects (audio nodes, contexts) and non-finite numbers never reach a file.
  const rest = sanitizeValue(project) as FileProject;
  delete rest.abSnapshot;
  let tracks = wanted ? rest.tracks.filter((t) => wanted.includes(t.name.trim().toLowerCase())) : rest.tracks;
  if (embedAudio) tracks = await withEmbeddedAudio(tracks, signer);
  tracks = mapTrackUrls(tracks, toPublicForm);
  const payload: ProjectExport = {
    schema: PROJECT_SCHEMA,
    version: PROJECT_FORMAT_VERSION,
    exportedAt: new Date().toISOString(),
    ...(embedAudio ? { hasEmbeddedAudio: true as const } : {}),
    ...(trackNames ? { partial: { trackNames } } : {}),
    project: { ...rest, tracks },
  };
  const text = JSON.stringify(payload, null, 2);
  const size = formatByteSize(new TextEncoder().encode(text).length);
  return {
    payload,
    text,
    message: `Exported ${tracks.length} tracks (${size}${embedAudio ? ', audio embedded' : ''})`,
  };
}

// ---------------------------------------------------------------------------------------------
// Import: reading and checking the payload

type Data = Record<string, unknown>;

/** The payload's project and track records, or the first check that failed, in the file's order. */
export function parseProjectPayload(payload: unknown): { project: Data; tracks: Data[] } | { error: string } {
  let value = payload;
  if (typeof value === 'string') {
    try {
      value = JSON.parse(value);
    } catch {
      return { error: 'Import payload was a string but not valid JSON' };
    }
  }
  if (!isRecord(value)) return { error: 'Import payload is not an object' };
  if (value.schema !== PROJECT_SCHEMA) return { error: 'Payload is not a quorvale-project export' };
  if (typeof value.version !== 'number' || Number.isNaN(value.version))
    return { error: 'Payload missing version field' };
  if (value.version > PROJECT_FORMAT_VERSION) {
    return {
      error: `Payload version ${value.version} is newer than supported (${PROJECT_FORMAT_VERSION}). Update Quorvale.`,
    };
  }
  if (!isRecord(value.project)) return { error: 'Payload missing project field' };
  if (!Array.isArray(value.project.tracks)) return { error: 'Project payload has no tracks array' };
  return { project: value.project, tracks: value.project.tracks.filter(isRecord) };
}

/** How many tracks the mode leaves room for, or the refusal when there is none. */
export function importCapacity(mode: ImportMode, currentCount: number): number | { error: string } {
  if (mode === 'replace') return MAX_TRACKS;
  const room = MAX_TRACKS - currentCount;
  return room > 0 ? room : { error: `Project already at the ${MAX_TRACKS}-track limit — cannot merge` };
}

export function truncationWarning(mode: ImportMode, count: number): string {
  return mode === 'replace'
    ? `Truncated ${count} track(s) — payload exceeds ${MAX_TRACKS}-track limit`
    : `Truncated ${count} track(s) — merge would exceed the ${MAX_TRACKS}-track limit`;
}

const EXTENSIONS: [pattern: RegExp, extension: string][] = [
  [/mpeg|mp3/, 'mp3'],
  [/wav/, 'wav'],
  [/ogg/, 'ogg'],
  [/flac/, 'flac'],
  [/aiff/, 'aiff'],
  [/webm/, 'webm'],
];

/** The file extension of an embedded audio's MIME type; a data URL without a type is WAV. */
export function audioExtension(mimeType: string): string {
  const type = mimeType.trim().toLowerCase();
  if (!type) return 'wav';
  return EXTENSIONS.find(([pattern]) => pattern.test(type))?.[1] ?? 'bin';
}

function dataUrlType(dataUrl: string): string {
  const header = /^data:([^;,]*)/i.exec(dataUrl);
  return header?.[1] ?? '';
}

async function dataUrlBlob(dataUrl: string): Promise<Blob> {
  const response = await fetch(dataUrl);
  if (!response.ok) throw new Error('the embedded audio could not be read');
  return response.blob();
}

function reason(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/**
 * Takes each clip's embedded audio out of the file: uploaded to the user's sounds for a signed-in
 * user, else kept inline as the clip's address.
 */
async function resolveEmbeddedAudio(
  rawTracks: Data[],
  userId: string | null,
  context: ImportContext,
  warnings: string[],
  uploaded: string[],
): Promise<Data[]> {
  const resolveClip = async (raw: Data): Promise<Data> => {
    const { audioData, ...clip } = raw;
    if (typeof audioData !== 'string' || !audioData.startsWith('data:')) return clip;
    const name = typeof clip.name === 'string' ? clip.name : 'Clip';
    if (audioData.length > MAX_EMBEDDED_AUDIO_CHARS) {
      warnings.push(`Clip "${name}" has inline audio over 50MB — skipped`);
      return clip;
    }
    if (!userId) return { ...clip, audioUrl: audioData };
    try {
      const fileName = `imported-${crypto.randomUUID()}.${audioExtension(dataUrlType(audioData))}`;
      const sound = await context.upload(userId, fileName, await dataUrlBlob(audioData));
      uploaded.push(sound.path);
      return { ...clip, audioUrl: sound.url };
    } catch (error) {
      warnings.push(`Failed to upload embedded audio for clip "${name}": ${reason(error)}`);
      return { ...clip, audioUrl: audioData };
    }
  };
  const out: Data[] = [];
  // One clip at a time: embedded audio can be large, and uploads in parallel would hold it all at once.
  for (const track of rawTracks) {
    const clips: Data[] = [];
    for (const clip of Array.isArray(track.clips) ? track.clips.filter(isRecord) : [])
      clips.push(await resolveClip(clip));
    out.push({ ...track, clips });
  }
  return out;
}

/** A track of the file as the studio keeps it, its level clamped to the import's range. */
function importedTrack(raw: Data, index: number): Track {
  return createTrack({
    ...readTrack(raw, index),
    volume: clampNumber(raw.volume, IMPORT_VOLUME),
    pan: clampNumber(raw.pan, IMPORT_PAN),
  });
}

// ---------------------------------------------------------------------------------------------
// Import: references between tracks

/**
 * Points the tracks' references to other tracks at the ids in `ids` (old id → id in the result)
 * and drops every reference to a track that is not there, so no track names a missing id.
 * Inserts and lanes get the ids `freshIds` makes; lanes that automate an insert follow it, and
 * lanes of inserts the track does not have are dropped.
 */
export function relinkTracks(tracks: Track[], ids: ReadonlyMap<string, string>, freshIds: boolean): Track[] {
  const target = (id: string | undefined) => (id === undefined ? undefined : ids.get(id));
  return tracks.map((track) => {
    const next: Track = { ...track, id: target(track.id) ?? track.id };
    const insertIds = new Map(track.effects.map((fx) => [fx.id, freshIds ? generateId('fx') : fx.id]));
    next.effects = track.effects.map((fx) => {
      const copy = { ...fx, id: insertIds.get(fx.id) as string };
      const source = target(fx.sidechainSourceTrackId);
      if (source) copy.sidechainSourceTrackId = source;
      else delete copy.sidechainSourceTrackId;
      return copy;
    });
    next.automationLanes = track.automationLanes.flatMap((lane) => {
      const colon = lane.parameter.indexOf(':');
      let parameter = lane.parameter;
      if (colon > 0) {
        const insert = insertIds.get(lane.parameter.slice(0, colon));
        if (!insert) return [];
        parameter = `${insert}${lane.parameter.slice(colon)}`;
      }
      return [{ ...lane, id: freshIds ? generateId('lane') : lane.id, parameter }];
    });
    if (track.busInputIds) next.busInputIds = track.busInputIds.flatMap((id) => target(id) ?? []);
    if (track.sendRouting) {
      next.sendRouting = track.sendRouting.flatMap((send) => {
        const id = target(send.targetTrackId);
        return id ? [{ ...send, targetTrackId: id }] : [];
      });
    }
    for (const field of ['linkedTrackId', 'groupId', 'parentFolderId', 'vcaGroupId'] as const) {
      const id = target(track[field]);
      if (id) next[field] = id;
      else Reflect.deleteProperty(next, field);
    }
    if (freshIds) next.clips = track.clips.map((clip) => ({ ...clip, id: generateId('clip') }));
    return next;
  });
}

/** Each track after the first with an id gets a fresh one; references to the id keep naming the first. */
function withDistinctIds(tracks: Track[]): Track[] {
  const seen = new Set<string>();
  return tracks.map((track) => {
    if (!seen.has(track.id)) {
      seen.add(track.id);
      return track;
    }
    return { ...track, id: generateId(track.type === 'bus' ? 'bus' : 'track') };
  });
}

/**
 * The project a "replace" import opens: the file's arrangement, saved to the open row (the id,
 * version and team stay beside it in the store; an id in the file names where it was written).
 */
function replacedProject(raw: Data, tracks: Track[]): Project {
  const read = readProject({ ...raw, tracks: [] });
  const kept = new Set(tracks.map((t) => t.id));
  const next: Project = { ...read, tracks };
  if (next.trackGroups) {
    next.trackGroups = next.trackGroups.map((g) => ({ ...g, trackIds: g.trackIds.filter((id) => kept.has(id)) }));
  }
  return next;
}

function withWarnings(message: string, warnings: string[]): string {
  return warnings.length ? `${message} (${warnings.length} warnings)` : message;
}

/**
 * Imports a project file into the open project. Checks run in the file's order and the first
 * failure is the result; nothing changes then.
 */
export async function importProjectJSON(
  payload: unknown,
  mode: ImportMode,
  context: ImportContext = studioImportContext,
): Promise<ImportResult> {
  const parsed = parseProjectPayload(payload);
  if ('error' in parsed) return { ok: false, error: parsed.error };
  const before = studioStore.getState().project;
  const capacity = importCapacity(mode, before.tracks.length);
  if (typeof capacity !== 'number') return { ok: false, error: capacity.error };

  const warnings: string[] = [];
  let rawTracks = parsed.tracks;
  if (rawTracks.length > capacity) {
    warnings.push(truncationWarning(mode, rawTracks.length - capacity));
    rawTracks = rawTracks.slice(0, capacity);
  }

  const uploaded: string[] = [];
  const userId = await context.userId();
  rawTracks = await resolveEmbeddedAudio(rawTracks, userId, context, warnings, uploaded);
  const offset = mode === 'replace' ? 0 : before.tracks.length;
  let tracks = rawTracks.map((raw, i) => {
    const track = importedTrack(raw, offset + i);
    // A colourless track takes the colour of the place it lands in.
    if (typeof raw.color !== 'string' || !raw.color.trim()) track.color = paletteColor(offset + i);
    return track;
  });

  const tempoSource = mode === 'replace' ? readProject({ ...parsed.project, tracks: [] }) : before;
  const repair = repairMidiTiming(tracks, tempoSource.bpm, tempoSource.tempoChanges ?? []);
  tracks = repair.tracks;
  if (repair.convertedNames.length) {
    warnings.push(
      `Converted ${repair.convertedNames.length} AI MIDI part(s) saved in seconds to beats: ${repair.convertedNames.join(', ')}`,
    );
  }

  // Ids may repeat within the file and clash with the open project's: a repeated id is renamed, a merge
  // renames every track, and in both modes references to tracks the import leaves out are dropped.
  tracks = withDistinctIds(tracks);
  const ids = new Map(
    tracks.map((t) => [t.id, mode === 'replace' ? t.id : generateId(t.type === 'bus' ? 'bus' : 'track')]),
  );
  tracks = relinkTracks(tracks, ids, mode === 'mergeTracks');

  // The state this import starts from, read when it is applied: awaited uploads may have taken a while.
  const previous = studioStore.getState().project;
  if (mode === 'replace') {
    updateProject(() => replacedProject(parsed.project, tracks), 'Import project (replace)');
  } else {
    updateProject((draft) => {
      draft.tracks.push(...tracks.slice(0, Math.max(0, MAX_TRACKS - draft.tracks.length)));
    }, 'Import tracks');
  }

  const message =
    mode === 'replace'
      ? withWarnings(`Replaced project — ${tracks.length} tracks`, warnings)
      : withWarnings(`Merged ${tracks.length} tracks into project`, warnings);
  const undo = async () => {
    updateProject(() => previous, 'Undo import');
    await context.remove(uploaded);
  };
  return { ok: true, message, warnings, undo };
}
