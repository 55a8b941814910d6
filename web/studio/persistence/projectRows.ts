/**
 * Project rows made or changed outside the open studio: a new project from the dashboard's form
 * (and a template's tracks), a duplicate with every track, and library sounds added as audio
 * tracks. Each goes through the project model and the stored form, so the row is one the studio
 * opens as it would its own save. Refusals come back as outcomes with the user's sentence;
 * backend failures throw.
 */
import {
  insertProject,
  readProjectRow,
  updateProjectIfVersion,
  type ProjectHead,
} from '../../services/backend/projects';
import { readNumber, readStrings, type Fields } from '../../services/readers';
import { createClip, createDefaultProject, createTrack } from '../model/factories';
import { MAX_TRACKS, paletteColor } from '../model/defaults';
import { toPublicForm } from '../media/mediaUrls';
import { projectToRow, storedTracks } from '../storedForm/storedForm';
import type { TemplateTrack } from '../templates/quickStart';
import { readRowTracks } from './openProject';

export interface ProjectRowsPort {
  read(id: string): Promise<Fields | null>;
  insert(row: Fields): Promise<ProjectHead>;
  updateIfVersion(id: string, expectedVersion: number, row: Fields): Promise<ProjectHead | null>;
}

export const projectRows: ProjectRowsPort = {
  read: readProjectRow,
  insert: insertProject,
  updateIfVersion: updateProjectIfVersion,
};

export interface NewProjectForm {
  name: string;
  description: string;
  bpm: number;
  key: string;
  /** Seconds. */
  duration: number;
  tags: string[];
}

/** Inserts a project with the form's fields and, when given, a template's (empty) tracks. */
export async function createProjectRow(
  form: NewProjectForm,
  tracks: readonly TemplateTrack[] = [],
  port = projectRows,
): Promise<ProjectHead> {
  const project = {
    ...createDefaultProject(),
    name: form.name,
    description: form.description,
    bpm: form.bpm,
    key: form.key,
    length: form.duration,
    tracks: tracks.map((track) => createTrack({ ...track })),
  };
  return port.insert({ ...projectToRow(project), tags: form.tags });
}

export type RowOutcome = { ok: true; head: ProjectHead } | { ok: false; reason: string };

export const PROJECT_NOT_FOUND = 'Project not found';

/** A new project named "<name> (Copy)" with the source's fields, settings and every track. */
export async function duplicateProjectRow(id: string, port = projectRows): Promise<RowOutcome> {
  const source = await port.read(id);
  if (!source) return { ok: false, reason: PROJECT_NOT_FOUND };
  const head = await port.insert({
    name: `${typeof source.name === 'string' ? source.name : 'Untitled Project'} (Copy)`,
    description: source.description ?? null,
    bpm: source.bpm,
    key: source.key ?? null,
    duration: source.duration,
    tags: readStrings(source.tags),
    tracks: source.tracks ?? [],
    settings: source.settings ?? {},
  });
  return { ok: true, head };
}

export interface SoundForProject {
  title: string;
  file_url: string;
  /** Seconds; missing or 0 when unknown. */
  duration: number | null;
}

/** A clip's length when the sound's own is unknown: the studio trims it once the audio loads. */
const UNKNOWN_SOUND_SECONDS = 30;

export const ADD_TO_PROJECT_MESSAGES = {
  changed: 'The project changed while the sounds were being added. Try again.',
  tooMany: (has: number, adding: number) =>
    `A project holds at most ${MAX_TRACKS} tracks: this one has ${has}, so ${adding} more would not fit.`,
};

/**
 * Appends one audio track per sound, each with one clip of the sound from the start, written only
 * over the version that was read. Addresses are stored in their public form.
 */
export async function addSoundsToProject(
  projectId: string,
  sounds: readonly SoundForProject[],
  port = projectRows,
): Promise<RowOutcome> {
  const row = await port.read(projectId);
  if (!row) return { ok: false, reason: PROJECT_NOT_FOUND };
  const { tracks } = readRowTracks(row);
  if (tracks.length + sounds.length > MAX_TRACKS) {
    return { ok: false, reason: ADD_TO_PROJECT_MESSAGES.tooMany(tracks.length, sounds.length) };
  }
  const added = sounds.map((sound, i) => {
    const color = paletteColor(tracks.length + i);
    const seconds = sound.duration && sound.duration > 0 ? sound.duration : UNKNOWN_SOUND_SECONDS;
    return createTrack({
      name: sound.title,
      type: 'audio',
      color,
      clips: [
        createClip({
          name: sound.title,
          audioUrl: toPublicForm(sound.file_url),
          startTime: 0,
          duration: seconds,
          color,
        }),
      ],
    });
  });
  const head = await port.updateIfVersion(projectId, readNumber(row.version, 1), {
    tracks: storedTracks([...tracks, ...added]),
    updated_at: new Date().toISOString(),
  });
  return head ? { ok: true, head } : { ok: false, reason: ADD_TO_PROJECT_MESSAGES.changed };
}
