/**
 * Opening a stored project: read the row, repair what older or other clients wrote, exchange the
 * stored audio addresses for playable ones and make it the open project. A later open cancels an
 * earlier one still in flight: its results are dropped.
 */
import { currentSession } from '../../services/backend';
import { feedback, type Notice } from '../../services/feedback';
import { createDefaultProject } from '../model/factories';
import { isRecord } from '../../services/readers';
import { readLoopRegion, readStoredRow } from '../model/read';
import type { TempoChange, Track } from '../model/types';
import { loadProject, markUnsaved, projectIdOf, setPersistenceState, studioStore } from '../store/studioStore';
import { hoistInlineAudio } from '../media/inlineAudio';
import { signTrackMedia } from '../media/mediaUrls';
import { repairMidiTiming } from '../storedForm/midiTimingRepair';
import { projectTable, type ProjectTable } from './projectTable';
import { isStoredInSeconds, rowToProject } from '../storedForm/storedForm';
import { normaliseStoredTracks, oversizedInlineAudio, type NormalisedTracks } from '../storedForm/trackNormaliser';
import { transportLink } from './transportLink';

const CANONICAL_UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

export function isCanonicalUuid(id: string): boolean {
  return CANONICAL_UUID.test(id);
}

export const OPEN_MESSAGES = {
  invalidId: 'Invalid project ID. Redirecting to a new project.',
  readFailed: 'Failed to load project. Starting a new project.',
  notFound: 'Project not found. Starting a new project.',
};

export interface OpenDeps {
  table: ProjectTable;
  userId(): Promise<string | null>;
  notify(notice: Notice): void;
  signTracks(tracks: readonly Track[]): Promise<Track[]>;
  hoist: typeof hoistInlineAudio;
}

export const defaultOpenDeps: OpenDeps = {
  table: projectTable,
  userId: async () => (await currentSession())?.user.id ?? null,
  notify: feedback.notify,
  signTracks: (tracks) => signTrackMedia(tracks),
  hoist: hoistInlineAudio,
};

export type OpenOutcome = 'opened' | 'unchanged' | 'new' | 'invalid' | 'failed' | 'superseded';

let latestOpen = 0;

function plural(count: number, word: string): string {
  return `${count} ${word}${count === 1 ? '' : 's'}`;
}

/** Falls back to a new project; a new project already open (perhaps with work in it) is kept. */
function startNewProject(): void {
  if (studioStore.getState().storedRow) loadProject(createDefaultProject());
}

/**
 * Oversized inline audio is moved to the user's sounds instead of being thrown away; what cannot
 * be moved now stays inline (the next save tries again). Returns the tracks and whether anything moved.
 */
async function moveOversizedAudio(
  tracks: Track[],
  deps: OpenDeps,
  isCurrent: () => boolean,
): Promise<{ tracks: Track[]; moved: boolean } | null> {
  const oversized = new Set(oversizedInlineAudio(tracks).map((clip) => clip.url));
  if (oversized.size === 0) return { tracks, moved: false };
  const userId = await deps.userId().catch(() => null);
  if (!isCurrent()) return null;
  const result = userId
    ? await deps.hoist(tracks, userId, { select: (url) => oversized.has(url) })
    : { tracks, anyHoisted: false, replaced: new Map(), failed: [...oversized] };
  if (!isCurrent()) return null;
  if (result.replaced.size > 0) {
    deps.notify({
      kind: 'info',
      title: `Moved ${result.replaced.size} oversized inline audio clip(s) to your sounds.`,
      description: 'Save the project to keep the change.',
    });
  }
  if (result.failed.length > 0) {
    deps.notify({
      kind: 'warning',
      title: `Couldn't upload ${result.failed.length} oversized inline audio clip(s).`,
      description: 'They stay in the project as they are; saving tries the upload again.',
    });
  }
  return { tracks: result.tracks, moved: result.anyHoisted };
}

/** Opens the project with this id (the studio address's `project` parameter); null keeps a new project. */
export async function openProject(id: string | null, deps: OpenDeps = defaultOpenDeps): Promise<OpenOutcome> {
  const token = ++latestOpen;
  const isCurrent = () => token === latestOpen;
  try {
    return await openLatest(id, deps, isCurrent);
  } finally {
    if (isCurrent()) setPersistenceState({ isLoadingProject: false });
  }
}

async function openLatest(id: string | null, deps: OpenDeps, isCurrent: () => boolean): Promise<OpenOutcome> {
  if (id === projectIdOf(studioStore.getState())) return 'unchanged';

  const transport = transportLink();
  if (transport?.isPlaying()) transport.stop();
  transport?.setLoopRegion(null);

  if (!id) {
    startNewProject();
    return 'new';
  }
  if (!isCanonicalUuid(id)) {
    deps.notify({ kind: 'error', title: OPEN_MESSAGES.invalidId });
    startNewProject();
    return 'invalid';
  }

  setPersistenceState({ isLoadingProject: true });
  let row: Record<string, unknown> | null;
  try {
    row = await deps.table.read(id);
  } catch (error) {
    if (!isCurrent()) return 'superseded';
    console.error('Failed to load project', error);
    deps.notify({ kind: 'error', title: OPEN_MESSAGES.readFailed });
    startNewProject();
    return 'failed';
  }
  if (!isCurrent()) return 'superseded';
  if (!row) {
    deps.notify({ kind: 'error', title: OPEN_MESSAGES.notFound });
    startNewProject();
    return 'failed';
  }

  const settings = isRecord(row.settings) ? row.settings : {};
  const { tracks: repaired, warnings, convertedNames } = readRowTracks(row);
  for (const warning of warnings) deps.notify({ kind: 'warning', title: warning });

  const kept = await moveOversizedAudio(repaired, deps, isCurrent);
  if (!kept) return 'superseded';
  const tracks = await deps.signTracks(kept.tracks);
  if (!isCurrent()) return 'superseded';

  const loopRegion = transport ? transport.setLoopRegion(settings.loopRegion) : readLoopRegion(settings.loopRegion);
  const project = rowToProject(row, tracks, loopRegion);
  loadProject(project, readStoredRow(id, row));
  // A length stored in seconds (by older clients) is rewritten in milliseconds by the next save.
  if (kept.moved || isStoredInSeconds(row.duration)) markUnsaved();

  deps.notify({ kind: 'success', title: `Loaded project: ${project.name}` });
  const converted = convertedNames;
  if (converted.length > 0) {
    const names = converted.slice(0, 4).join(', ') + (converted.length > 4 ? '…' : '');
    deps.notify({
      kind: 'info',
      title: `Fixed the timing of ${plural(converted.length, 'AI MIDI part')} saved before the timing fix`,
      description: `${names} now play at the project tempo. Save the project to keep the fix.`,
    });
  }
  transport?.prefetch(prefetchUrls(project.tracks));
  return 'opened';
}

/** A row's tracks normalised and with their MIDI timing repaired, before any address is touched. */
export function readRowTracks(row: Record<string, unknown>): NormalisedTracks & { convertedNames: string[] } {
  const settings = isRecord(row.settings) ? row.settings : {};
  const tempoChanges = (Array.isArray(settings.tempoChanges) ? settings.tempoChanges : []).filter(isRecord);
  const { tracks, warnings } = normaliseStoredTracks(row.tracks);
  const repair = repairMidiTiming(tracks, Number(row.bpm) || 120, tempoChanges as unknown as TempoChange[]);
  return { tracks: repair.tracks, warnings, convertedNames: repair.convertedNames };
}

/** The audio playback will need first: frozen tracks' renders and every unmuted clip. */
export function prefetchUrls(tracks: readonly Track[]): string[] {
  return tracks.flatMap((track) => [
    ...(track.frozen && track.frozenAudioUrl ? [track.frozenAudioUrl] : []),
    ...track.clips.filter((clip) => !clip.muted && clip.audioUrl).map((clip) => clip.audioUrl as string),
  ]);
}
