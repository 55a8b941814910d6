import { describe, expect, it } from 'vitest';
import type { ProjectHead } from '../../services/backend/projects';
import type { Fields } from '../../services/readers';
import { MAX_TRACKS } from '../model/defaults';
import { readStoredDuration } from '../storedForm/storedForm';
import { QUICK_START_TEMPLATES } from '../templates/quickStart';
import { readRowTracks } from './openProject';
import {
  ADD_TO_PROJECT_MESSAGES,
  PROJECT_NOT_FOUND,
  addSoundsToProject,
  createProjectRow,
  duplicateProjectRow,
  type ProjectRowsPort,
} from './projectRows';

const BASE = 'http://127.0.0.1:54321/storage/v1/object';

/** Rows in memory, versioned as the database versions them. */
function memoryRows() {
  const rows = new Map<string, Fields>();
  let next = 0;
  const head = (row: Fields): ProjectHead => ({
    id: row.id as string,
    version: row.version as number,
    user_id: 'u',
    team_id: null,
    created_at: '',
    updated_at: '',
  });
  const port: ProjectRowsPort = {
    read: async (id) => structuredClone(rows.get(id) ?? null),
    insert: async (row) => {
      const stored = { ...structuredClone(row), id: `p${++next}`, version: 1 };
      rows.set(stored.id, stored);
      return head(stored);
    },
    updateIfVersion: async (id, version, fields) => {
      const row = rows.get(id);
      if (!row || row.version !== version) return null;
      const stored = { ...row, ...structuredClone(fields), version: version + 1 };
      rows.set(id, stored);
      return head(stored);
    },
  };
  return { rows, port };
}

/** The stored row or template the test just made; failing loudly when it is not there. */
function present<T>(value: T | undefined): T {
  if (value === undefined) throw new Error('missing');
  return value;
}

const form = { name: 'Night Drive', description: '', bpm: 110, key: 'A', duration: 90, tags: ['retro'] };

describe('new projects', () => {
  it("a template's tracks are stored as the studio stores tracks, and the length in milliseconds", async () => {
    const { rows, port } = memoryRows();
    const template = present(QUICK_START_TEMPLATES.find((t) => t.name === 'Synthwave Retro'));
    const { id } = await createProjectRow(form, template.tracks, port);
    const row = present(rows.get(id));
    expect(row).toMatchObject({ name: 'Night Drive', bpm: 110, key: 'A', duration: 90_000, tags: ['retro'] });
    expect(readStoredDuration(row.duration)).toBe(90);
    const { tracks, warnings } = readRowTracks(row);
    expect(warnings).toEqual([]);
    expect(tracks.map((t) => [t.name, t.type, t.color, t.volume])).toEqual(
      template.tracks.map((t) => [t.name, t.type, t.color, t.volume]),
    );
  });

  it('a duplicate copies the tracks and settings under "<name> (Copy)"', async () => {
    const { rows, port } = memoryRows();
    const { id } = await createProjectRow(form, present(QUICK_START_TEMPLATES[0]).tracks, port);
    const copy = await duplicateProjectRow(id, port);
    if (!copy.ok) throw new Error(copy.reason);
    const [source, duplicate] = [present(rows.get(id)), present(rows.get(copy.head.id))];
    expect(duplicate.name).toBe('Night Drive (Copy)');
    expect(duplicate.tracks).toEqual(source.tracks);
    expect(duplicate.settings).toEqual(source.settings);
    expect(duplicate).toMatchObject({ bpm: 110, key: 'A', duration: 90_000, tags: ['retro'] });
    expect(await duplicateProjectRow('missing', port)).toEqual({ ok: false, reason: PROJECT_NOT_FOUND });
  });
});

describe('adding library sounds to a project', () => {
  const sound = (i: number) => ({
    title: `Sound ${i}`,
    file_url: `${BASE}/sign/audio/u/${i}.wav?token=secret`,
    duration: i === 1 ? 0 : 12,
  });

  it('appends an audio track with one clip per sound, stored unsigned, over the version read', async () => {
    const { rows, port } = memoryRows();
    const { id } = await createProjectRow(form, present(QUICK_START_TEMPLATES[6]).tracks, port);
    const outcome = await addSoundsToProject(id, [sound(1), sound(2)], port);
    expect(outcome).toMatchObject({ ok: true, head: { version: 2 } });
    const { tracks } = readRowTracks(present(rows.get(id)));
    expect(tracks.map((t) => t.name)).toEqual(['Voice', 'Music Bed', 'Sound 1', 'Sound 2']);
    const clips = tracks
      .slice(2)
      .map((t) => [t.type, t.clips[0]?.audioUrl, t.clips[0]?.startTime, t.clips[0]?.duration]);
    expect(clips).toEqual([
      ['audio', `${BASE}/public/audio/u/1.wav`, 0, 30],
      ['audio', `${BASE}/public/audio/u/2.wav`, 0, 12],
    ]);
  });

  it('refuses more than the track limit, a missing project, and a project saved meanwhile', async () => {
    const { rows, port } = memoryRows();
    const { id } = await createProjectRow(form, [], port);
    const full = Array.from({ length: MAX_TRACKS - 1 }, (_, i) => sound(i + 2));
    expect(await addSoundsToProject(id, full, port)).toMatchObject({ ok: true });
    expect(await addSoundsToProject(id, [sound(90), sound(91)], port)).toEqual({
      ok: false,
      reason: ADD_TO_PROJECT_MESSAGES.tooMany(MAX_TRACKS - 1, 2),
    });
    expect(await addSoundsToProject('missing', [sound(3)], port)).toEqual({ ok: false, reason: PROJECT_NOT_FOUND });

    const racing: ProjectRowsPort = {
      ...port,
      read: async (rowId) => {
        const row = await port.read(rowId);
        const stored = present(rows.get(rowId));
        rows.set(rowId, { ...stored, version: (stored.version as number) + 1 });
        return row;
      },
    };
    expect(await addSoundsToProject(id, [sound(4)], racing)).toEqual({
      ok: false,
      reason: ADD_TO_PROJECT_MESSAGES.changed,
    });
    expect(readRowTracks(present(rows.get(id))).tracks).toHaveLength(MAX_TRACKS - 1);
  });
});
