import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFeedback, type Notice } from '../../services/feedback';
import { createClip, createDefaultProject, createTrack } from '../model/factories';
import { readStoredRow } from '../model/read';
import type { Project } from '../model/types';
import { handleRedo, handleUndo, loadProject, projectIdOf, studioStore, updateProject } from '../store/studioStore';
import { AUTOSAVE_INTERVAL_MS, autosaveOnce, startAutosave } from './autosave';
import { FakeProjectTable } from '../../tests/support/fakeProjectTable';
import { replaceClipUrls, type HoistResult } from '../media/inlineAudio';
import { sanitizeValue } from '../storedForm/sanitize';
import { createProjectSaver, SAVE_MESSAGES, type SaveDeps } from './saveProject';
import { STORED_SETTINGS_KEYS, STORED_TRACK_FIELDS } from '../storedForm/storedForm';

installFeedback({ notify: () => undefined });

const USER = 'user-1';
const OTHER = 'user-2';
const PROJECT_ID = '11111111-1111-4111-8111-111111111111';
const STORAGE = 'http://127.0.0.1:54321/storage/v1/object';

let table: FakeProjectTable;
let notices: Notice[];
let prompts: (string | null)[];
let addresses: string[];
let reloads: number;
let hoist: SaveDeps['hoist'];
let userId: string | null;

function deps(): SaveDeps {
  return {
    table,
    userId: async () => userId,
    prompt: async () => prompts.shift() ?? null,
    sanitize: async (value) => sanitizeValue(value),
    hoist: (tracks, id) => hoist(tracks, id),
    notify: (notice) => void notices.push(notice),
    reload: () => void reloads++,
    showProjectInAddress: (id) => void addresses.push(id),
    now: () => new Date(),
  };
}

const state = () => studioStore.getState();
const last = () => notices[notices.length - 1];

/** Opens a stored project (at version 3) as the studio would after loading its row. */
function openStored(fields: Partial<Project> = {}, row: Record<string, unknown> = {}): Project {
  const project: Project = { ...createDefaultProject(), name: 'Demo', ...fields };
  const stored = table.put({ id: PROJECT_ID, user_id: USER, name: project.name, version: 3, ...row });
  loadProject(project, readStoredRow(PROJECT_ID, stored));
  return project;
}

function edit(bpm = 99): void {
  updateProject((draft) => void (draft.bpm = bpm), 'Set tempo');
}

beforeEach(() => {
  vi.useFakeTimers();
  table = new FakeProjectTable();
  notices = [];
  prompts = [];
  addresses = [];
  reloads = 0;
  userId = USER;
  hoist = async (tracks) => ({ tracks: [...tracks], anyHoisted: false, replaced: new Map(), failed: [] });
  loadProject(createDefaultProject());
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('saving a new project', () => {
  it('inserts it, adopts the row id and version, and puts the id into the address', async () => {
    const saver = createProjectSaver(deps());
    updateProject((draft) => void (draft.name = 'First'), 'Rename');
    expect(await saver.save()).toBe(true);
    const [id] = addresses;
    expect(id).toMatch(/^00000000-/);
    expect(projectIdOf(state())).toBe(id);
    expect(state().project.name).toBe('First');
    expect(state().storedRow?.version).toBe(1);
    expect(state()).toMatchObject({ hasUnsavedChanges: false, isSaving: false });
    expect(state().lastSavedAt).not.toBeNull();
    expect(table.rows.get(id as string)).toMatchObject({ user_id: USER, team_id: null, name: 'First' });
    expect(last()).toMatchObject({ kind: 'success', title: 'Project created!' });
  });

  it('asks for a name once when it is untitled; cancelling leaves it unsaved and writes nothing', async () => {
    const saver = createProjectSaver(deps());
    edit();
    prompts = [null];
    expect(await saver.save()).toBe(false);
    expect(last()).toMatchObject({ kind: 'info', title: 'Save cancelled' });
    expect(table.calls).toEqual([]);
    expect(state().hasUnsavedChanges).toBe(true);

    prompts = ['  Night Drive '];
    expect(await saver.save()).toBe(true);
    expect(state().project.name).toBe('Night Drive');
  });

  it('keeps "Untitled Project" for an empty answer, and an autosave never asks', async () => {
    const saver = createProjectSaver(deps());
    prompts = ['   '];
    expect(await saver.save()).toBe(true);
    expect(state().project.name).toBe('Untitled Project');

    loadProject(createDefaultProject());
    edit();
    prompts = ['never asked'];
    expect(await saver.save({ promptForName: false })).toBe(true);
    expect(prompts).toEqual(['never asked']);
    expect(state().project.name).toBe('Untitled Project');
  });

  it('fault: undo and redo after the first save keep the row’s id, so the next save updates that row', async () => {
    const saver = createProjectSaver(deps());
    updateProject((draft) => void (draft.name = 'First'), 'Rename');
    edit(90);
    expect(await saver.save()).toBe(true);
    const [id] = addresses;
    handleUndo();
    handleUndo();
    expect(state().project).toMatchObject({ name: 'Untitled Project', bpm: 120 });
    expect(projectIdOf(state())).toBe(id);
    handleRedo();
    expect(projectIdOf(state())).toBe(id);
    expect(await saver.save({ promptForName: false })).toBe(true);
    expect(table.calls.filter((call) => call.startsWith('insert'))).toHaveLength(1);
    expect(table.rows.size).toBe(1);
    expect(table.rows.get(id as string)).toMatchObject({ name: 'First', bpm: 120, version: 2 });
    expect(addresses).toEqual([id]);
  });

  it('refuses without a signed-in user', async () => {
    userId = null;
    expect(await createProjectSaver(deps()).save()).toBe(false);
    expect(last()).toMatchObject({ kind: 'error', title: 'You must be logged in to save projects' });
  });
});

describe('saving an existing project against the stored version', () => {
  interface Case {
    name: string;
    /** Changes the stored row (or the table) after the project was opened. */
    arrange(): void;
    saved: boolean;
    notice: Partial<Notice>;
    paused?: boolean;
  }
  const cases: Case[] = [
    {
      name: 'an unchanged row is updated to the next version',
      arrange: () => {},
      saved: true,
      notice: { kind: 'success', title: 'Project saved!' },
    },
    {
      name: 'a team project saved elsewhere is a conflict',
      arrange: () => table.put({ ...table.rows.get(PROJECT_ID), team_id: 'team-1', version: 4 }),
      saved: false,
      notice: { kind: 'error', title: SAVE_MESSAGES.conflictTitle, description: SAVE_MESSAGES.conflictDescription },
    },
    {
      name: 'a project with collaborators saved elsewhere is a conflict',
      arrange: () => {
        table.put({ ...table.rows.get(PROJECT_ID), version: 4 });
        table.collaborators.set(PROJECT_ID, 1);
      },
      saved: false,
      notice: { kind: 'error', title: SAVE_MESSAGES.conflictTitle },
    },
    {
      name: "another user's project saved elsewhere is a conflict",
      arrange: () => table.put({ ...table.rows.get(PROJECT_ID), user_id: OTHER, version: 4 }),
      saved: false,
      notice: { kind: 'error', title: SAVE_MESSAGES.conflictTitle },
    },
    {
      name: "a sole owner's project saved elsewhere is never overwritten silently",
      arrange: () => table.put({ ...table.rows.get(PROJECT_ID), version: 4, name: 'Saved elsewhere' }),
      saved: false,
      notice: { kind: 'error', title: SAVE_MESSAGES.newerTitle },
    },
    {
      name: 'a row that can no longer be written (lost permission) pauses autosave',
      arrange: () => table.readOnly.add(PROJECT_ID),
      saved: false,
      notice: { kind: 'error', title: SAVE_MESSAGES.deniedTitle, description: SAVE_MESSAGES.deniedDescription },
      paused: true,
    },
    {
      name: 'a row that is gone pauses autosave',
      arrange: () => table.rows.delete(PROJECT_ID),
      saved: false,
      notice: { kind: 'error', title: SAVE_MESSAGES.deniedTitle },
      paused: true,
    },
  ];

  it.each(cases)('$name', async ({ arrange, saved, notice, paused = false }) => {
    openStored();
    edit();
    arrange();
    const before = structuredClone(table.rows.get(PROJECT_ID));
    const saver = createProjectSaver(deps());
    expect(await saver.save()).toBe(saved);
    expect(last()).toMatchObject(notice);
    expect(saver.autosavePaused).toBe(paused);
    expect(state().hasUnsavedChanges).toBe(!saved);
    expect(state().project.bpm).toBe(99);
    if (saved) {
      expect(state().storedRow?.version).toBe(4);
      expect(table.rows.get(PROJECT_ID)).toMatchObject({ version: 4, bpm: 99 });
    } else {
      expect(last()?.id).toBe(`project-save-failed:${PROJECT_ID}`);
      expect(state().storedRow?.version).toBe(3);
      expect(table.rows.get(PROJECT_ID)).toEqual(before);
    }
  });

  it('a conflict offers "Reload", which reloads the page', async () => {
    openStored({}, { team_id: 'team-1' });
    table.put({ ...table.rows.get(PROJECT_ID), version: 4 });
    await createProjectSaver(deps()).save();
    expect(last()?.action?.label).toBe('Reload');
    expect(last()?.secondaryAction).toBeUndefined();
    last()?.action?.onClick();
    expect(reloads).toBe(1);
  });

  it('newer work of a sole owner: "Keep mine" replaces it by saving against the stored version', async () => {
    openStored();
    edit(101);
    table.put({ ...table.rows.get(PROJECT_ID), version: 5, bpm: 80 });
    const saver = createProjectSaver(deps());
    expect(await saver.save()).toBe(false);
    const notice = last() as Notice;
    expect(notice.action?.label).toBe('Reload');
    expect(notice.secondaryAction?.label).toBe('Keep mine');
    notice.secondaryAction?.onClick();
    await vi.waitFor(() => expect(last()?.title).toBe('Project saved!'));
    expect(table.rows.get(PROJECT_ID)).toMatchObject({ version: 6, bpm: 101 });
    expect(state().storedRow?.version).toBe(6);
    expect(table.calls.filter((c) => c.startsWith('update'))).toEqual(['update@3', 'update@5']);
  });

  it('save, undo, save: no conflict, because undo keeps the stored version', async () => {
    openStored();
    const saver = createProjectSaver(deps());
    edit(90);
    expect(await saver.save()).toBe(true);
    handleUndo();
    expect(state().project.bpm).toBe(120);
    expect(state().storedRow?.version).toBe(4);
    expect(await saver.save()).toBe(true);
    expect(table.rows.get(PROJECT_ID)).toMatchObject({ version: 5, bpm: 120 });
  });

  it('a thrown error shows "Failed to save project" and the status "failed" for 4 s', async () => {
    openStored();
    edit();
    table.failNext = new Error('network down');
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    const saver = createProjectSaver(deps());
    expect(await saver.save()).toBe(false);
    expect(last()).toMatchObject({ kind: 'error', title: SAVE_MESSAGES.failed });
    expect(logged).toHaveBeenCalledWith('Failed to save project', table.failNext ?? expect.any(Error));
    expect(state()).toMatchObject({ autoSaveStatus: 'failed', isSaving: false, hasUnsavedChanges: true });
    vi.advanceTimersByTime(3999);
    expect(state().autoSaveStatus).toBe('failed');
    vi.advanceTimersByTime(1);
    expect(state().autoSaveStatus).toBe('idle');
    expect(saver.autosavePaused).toBe(false);
  });
});

describe('saves in flight', () => {
  it('a second save while one runs returns false at once', async () => {
    openStored();
    edit();
    let open!: () => void;
    table.updateGate = new Promise((resolve) => (open = resolve));
    const saver = createProjectSaver(deps());
    const first = saver.save();
    await vi.waitFor(() => expect(table.calls).toContain('update@3'));
    expect(state().isSaving).toBe(true);
    expect(await saver.save()).toBe(false);
    open();
    expect(await first).toBe(true);
    expect(state().isSaving).toBe(false);
  });

  it('an edit made while the save is in flight stays unsaved', async () => {
    openStored();
    edit(100);
    let open!: () => void;
    table.updateGate = new Promise((resolve) => (open = resolve));
    const saving = createProjectSaver(deps()).save();
    await vi.waitFor(() => expect(table.calls).toContain('update@3'));
    edit(110);
    open();
    expect(await saving).toBe(true);
    expect(table.rows.get(PROJECT_ID)).toMatchObject({ bpm: 100 });
    expect(state().project.bpm).toBe(110);
    expect(state().hasUnsavedChanges).toBe(true);
    expect(state().lastSavedAt).not.toBeNull();
  });

  it('the save-time upload patches only the addresses it replaced, never tracks edited meanwhile', async () => {
    const inline = 'data:audio/wav;base64,AAAA';
    const uploaded = `${STORAGE}/public/sounds/${USER}/inline-1.wav`;
    openStored({
      tracks: [
        createTrack({ id: 'a', name: 'Vox', clips: [createClip({ id: 'c1', audioUrl: inline })] }),
        createTrack({ id: 'b', name: 'Keys', clips: [createClip({ id: 'c2', audioUrl: inline })] }),
      ],
    });
    let finish!: () => void;
    hoist = async (tracks) => {
      await new Promise<void>((resolve) => (finish = resolve));
      const replaced = new Map([[inline, uploaded]]);
      return { tracks: replaceClipUrls(tracks, replaced), anyHoisted: true, replaced, failed: [] } as HoistResult;
    };
    edit();
    const saving = createProjectSaver(deps()).save();
    await vi.waitFor(() => expect(finish).toBeTypeOf('function'));
    // While the upload runs: track "b" is renamed and its clip gets other audio.
    updateProject((draft) => {
      const b = draft.tracks[1];
      if (!b?.clips[0]) return;
      b.name = 'Piano';
      b.clips[0].audioUrl = 'blob:http://127.0.0.1/other';
    }, 'Edit track');
    finish();
    expect(await saving).toBe(true);
    const [a, b] = state().project.tracks;
    expect(a?.clips[0]?.audioUrl).toBe(uploaded);
    expect(b).toMatchObject({ name: 'Piano' });
    expect(b?.clips[0]?.audioUrl).toBe('blob:http://127.0.0.1/other');
  });
});

describe('what a save writes', () => {
  it('the stored form: listed track fields, listed settings keys, public addresses, milliseconds, safe numbers', async () => {
    const signed = `${STORAGE}/sign/audio/${USER}/take.wav?token=abc`;
    openStored({
      length: 95.5,
      key: 'Am',
      description: '',
      markers: [{ id: 'm', name: 'Verse', time: 4, color: '#fff', type: 'marker' }],
      tracks: [
        createTrack({
          id: 't',
          name: 'Lead',
          frozen: true,
          frozenAudioUrl: `${STORAGE}/sign/audio/${USER}/frozen.wav?token=f`,
          groupId: 'g',
          trim: Number.NaN,
          clips: [
            createClip({
              id: 'c',
              audioUrl: signed,
              takes: [{ id: 'k', name: 'Take 1', audioUrl: signed, active: true }],
            }),
          ],
        }),
      ],
    });
    edit();
    expect(await createProjectSaver(deps()).save()).toBe(true);
    const row = table.rows.get(PROJECT_ID) as Record<string, unknown>;
    expect(row).toMatchObject({ duration: 95500, key: 'Am', description: null, name: 'Demo', bpm: 99 });
    const [track] = row.tracks as Record<string, unknown>[];
    expect(Object.keys(track ?? {}).every((k) => (STORED_TRACK_FIELDS as readonly string[]).includes(k))).toBe(true);
    // The output route is stored: a bus reopened without its members would play silent.
    expect(track).toMatchObject({ trim: 0, name: 'Lead', groupId: 'g' });
    expect(track).not.toHaveProperty('frozenAudioUrl');
    const clip = (track?.clips as Record<string, unknown>[])[0];
    expect(clip?.audioUrl).toBe(`${STORAGE}/public/audio/${USER}/take.wav`);
    expect((clip?.takes as { audioUrl: string }[])[0]?.audioUrl).toBe(`${STORAGE}/public/audio/${USER}/take.wav`);
    expect(Object.keys(row.settings as object).sort()).toEqual([...STORED_SETTINGS_KEYS].sort());
    expect(row.settings).toMatchObject({ masterVolume: 0.8, timeSignature: [4, 4], markers: [{ name: 'Verse' }] });
  });
});

describe('autosave', () => {
  const signedIn = async () => userId !== null;

  it('saves unsaved work without asking, shows "saved" for 2 s, and skips when nothing changed', async () => {
    const saver = createProjectSaver(deps());
    edit();
    expect(await autosaveOnce(saver, signedIn)).toBe(true);
    expect(state().autoSaveStatus).toBe('saved');
    expect(state().project.name).toBe('Untitled Project');
    vi.advanceTimersByTime(2000);
    expect(state().autoSaveStatus).toBe('idle');
    const calls = table.calls.length;
    expect(await autosaveOnce(saver, signedIn)).toBe(false);
    expect(table.calls.length).toBe(calls);
  });

  it('ticks every 60 seconds until stopped', async () => {
    const saver = createProjectSaver(deps());
    const stop = startAutosave(saver, AUTOSAVE_INTERVAL_MS, signedIn);
    edit();
    await vi.advanceTimersByTimeAsync(AUTOSAVE_INTERVAL_MS - 1);
    expect(table.calls).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(table.calls).toEqual(['insert']);
    stop();
    edit(100);
    await vi.advanceTimersByTimeAsync(AUTOSAVE_INTERVAL_MS);
    expect(table.calls).toEqual(['insert']);
  });

  it('does nothing while nobody is signed in, without telling anyone', async () => {
    const saver = createProjectSaver(deps());
    edit();
    userId = null;
    expect(await autosaveOnce(saver, signedIn)).toBe(false);
    expect(notices).toEqual([]);
    expect(state().autoSaveStatus).toBe('idle');
  });

  it('stores nothing of a project whose naming was cancelled until a save names it', async () => {
    const saver = createProjectSaver(deps());
    edit();
    prompts = [null];
    expect(await saver.save()).toBe(false);
    expect(saver.autosavePaused).toBe(true);
    expect(await autosaveOnce(saver, signedIn)).toBe(false);
    const stop = startAutosave(saver, AUTOSAVE_INTERVAL_MS, signedIn);
    await vi.advanceTimersByTimeAsync(AUTOSAVE_INTERVAL_MS * 3);
    stop();
    expect(table.calls).toEqual([]);
    expect(state().autoSaveStatus).toBe('idle');

    prompts = ['Night Drive'];
    expect(await saver.save()).toBe(true);
    expect(table.calls).toEqual(['insert']);
    expect(saver.autosavePaused).toBe(false);
  });

  it('stays paused after lost permission until a manual save; keeps running after a conflict', async () => {
    openStored({}, { team_id: 'team-1' });
    table.readOnly.add(PROJECT_ID);
    const saver = createProjectSaver(deps());
    edit();
    expect(await autosaveOnce(saver, signedIn)).toBe(false);
    expect(state().autoSaveStatus).toBe('failed');
    const calls = table.calls.length;
    expect(await autosaveOnce(saver, signedIn)).toBe(false);
    expect(table.calls.length).toBe(calls);

    table.readOnly.delete(PROJECT_ID);
    table.put({ ...table.rows.get(PROJECT_ID), version: 4 });
    expect(await saver.save()).toBe(false);
    expect(last()?.title).toBe(SAVE_MESSAGES.conflictTitle);
    expect(saver.autosavePaused).toBe(false);
    expect(await autosaveOnce(saver, signedIn)).toBe(false);
    expect(table.calls.length).toBeGreaterThan(calls);
  });
});
