import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import WebSocket from 'ws';
import { startLocalBackend, type LocalBackend } from '../../tests/support/localBackend';
import { backendClient, configureBackend } from '../../services/backend';
import { installFeedback, type Notice } from '../../services/feedback';
import { createDefaultProject, createTrack } from '../model/factories';
import { readStoredRow } from '../model/read';
import { handleUndo, loadProject, projectIdOf, setStoredRow, studioStore, updateProject } from '../store/studioStore';
import { createBranch, ensureMainBranch, switchBranch, branchStore } from './branches';
import { listVersions, readSnapshot, revertToVersion, saveVersionSnapshot } from './versions';

const notices = vi.hoisted(() => [] as Notice[]);
installFeedback({ notify: (notice) => notices.push(notice) });

const nodeOptions = { realtime: { transport: WebSocket as never } };

/** Snapshots against the real local backend, signed in as a fresh user who owns one project. */
let backend: LocalBackend;
let projectId: string;

beforeAll(async () => {
  backend = await startLocalBackend();
  configureBackend({ url: backend.url, publicKey: backend.anonKey }, nodeOptions);
  const email = `versions-${crypto.randomUUID().slice(0, 8)}@example.test`;
  const { error } = await backendClient().auth.signUp({ email, password: 'correct horse battery' });
  if (error) throw error;
  await backendClient().auth.signInWithPassword({ email, password: 'correct horse battery' });
  const { data, error: insertError } = await backendClient()
    .from('projects')
    .insert({ name: 'Snapshots' })
    .select('id')
    .single();
  if (insertError) throw insertError;
  projectId = (data as { id: string }).id;
}, 60_000);

afterAll(async () => {
  await backend?.stop();
});

beforeEach(() => {
  notices.length = 0;
  loadProject(
    { ...createDefaultProject(), name: 'Snapshots', tracks: [createTrack({ name: 'Drums' })] },
    readStoredRow(projectId, {}),
  );
});

async function storedRow(id: string) {
  const { data, error } = await backendClient().from('project_versions').select('*').eq('id', id).single();
  if (error) throw error;
  return data as Record<string, unknown>;
}

describe('version snapshots', () => {
  it('are not written for an unsaved project', async () => {
    loadProject(createDefaultProject());
    expect(await saveVersionSnapshot('Mix', '', [createTrack()], false)).toBeNull();
    expect(await listVersions(projectIdOf(studioStore.getState()))).toEqual({ ok: true, entries: [] });
  });

  it('store the tracks with non-finite numbers as 0, numbered by the backend', async () => {
    const tracks = [{ ...createTrack({ name: 'Odd' }), volume: Number.NaN, pan: Number.POSITIVE_INFINITY }];
    const id = await saveVersionSnapshot('Mix A', 'first pass', tracks, false);
    expect(id).toEqual(expect.any(String));
    const row = await storedRow(id as string);
    expect(row).toMatchObject({ project_id: projectId, name: 'Mix A', description: 'first pass', is_auto_save: false });
    expect(row.version_number).toEqual(expect.any(Number));
    expect((row.snapshot_data as { tracks: { name: string; volume: number; pan: number }[] }).tracks).toEqual([
      expect.objectContaining({ name: 'Odd', volume: 0, pan: 0 }),
    ]);
  });

  it('history lists the 50 newest, newest first, unnamed ones as "Version <n>"', async () => {
    for (let i = 0; i < 52; i++) await saveVersionSnapshot(i === 51 ? '' : `Take ${i}`, '', [], i % 2 === 0);
    const result = await listVersions(projectId);
    if (!result.ok) throw new Error(result.error);
    expect(result.entries).toHaveLength(50);
    const numbers = result.entries.map((e) => e.versionNumber);
    expect(numbers).toEqual([...numbers].sort((a, b) => b - a));
    expect(result.entries[0]?.name).toBe(`Version ${numbers[0]}`);
    expect(result.entries[1]).toMatchObject({ name: 'Take 50', isAutoSave: true });
  });

  it('revert replaces the tracks and the master settings the snapshot has, as one undo entry', async () => {
    const { data } = await backendClient()
      .from('project_versions')
      .insert({
        project_id: projectId,
        name: 'With settings',
        snapshot_data: {
          tracks: [{ id: 't1', name: 'Bass', volume: 0.5 }],
          settings: { timeSignature: [3, 4], masterVolume: 0.5, masterEffects: [{ id: 'm1', type: 'limiter' }] },
        },
      })
      .select('id, version_number')
      .single()
      .throwOnError();
    const entry = { id: data.id as string, versionNumber: data.version_number as number };
    expect(await revertToVersion(entry)).toBe(true);
    const project = studioStore.getState().project;
    expect(project.tracks.map((t) => [t.id, t.name, t.volume])).toEqual([['t1', 'Bass', 0.5]]);
    expect(project).toMatchObject({
      timeSignature: [3, 4],
      masterVolume: 0.5,
      masterEffects: [{ id: 'm1', type: 'limiter' }],
    });
    expect(notices.map((n) => n.title)).toEqual([`Reverted to v${entry.versionNumber}`]);
    expect(studioStore.getState().undoEntries.map((e) => e.description)).toEqual(['Revert to version']);
    handleUndo();
    expect(studioStore.getState().project.tracks.map((t) => t.name)).toEqual(['Drums']);
  });

  it('fault: undo across a revert and a first save never takes the project back to its unsaved identity', async () => {
    loadProject({ ...createDefaultProject(), tracks: [createTrack({ name: 'Sketch' })] });
    updateProject((draft) => void (draft.name = 'Snapshots'), 'Rename');
    // The first save gives the project its row.
    setStoredRow(readStoredRow(projectId, {}));
    const versionId = await saveVersionSnapshot('Before', '', [createTrack({ name: 'Kept' })], false);
    const { data } = await backendClient()
      .from('project_versions')
      .select('version_number')
      .eq('id', versionId as string)
      .single()
      .throwOnError();
    expect(await revertToVersion({ id: versionId as string, versionNumber: data.version_number as number })).toBe(true);
    expect(studioStore.getState().project.tracks.map((t) => t.name)).toEqual(['Kept']);

    handleUndo();
    handleUndo();
    expect(studioStore.getState().project).toMatchObject({ name: 'Untitled Project', tracks: [{ name: 'Sketch' }] });
    expect(projectIdOf(studioStore.getState())).toBe(projectId);
    // So the history still belongs to the row: a snapshot taken now is stored under it.
    expect(await saveVersionSnapshot('After undo', '', [], false)).toEqual(expect.any(String));
    const listed = await listVersions(projectIdOf(studioStore.getState()));
    if (!listed.ok) throw new Error(listed.error);
    expect(listed.entries.slice(0, 2).map((e) => e.name)).toEqual(['After undo', 'Before']);
  });

  it('a snapshot of tracks only leaves the master settings alone', () => {
    const read = readSnapshot({ tracks: [{ name: 'Keys' }, 'junk'] });
    expect(read.tracks.map((t) => t.name)).toEqual(['Keys']);
    expect(read).toMatchObject({ timeSignature: undefined, masterVolume: undefined, masterEffects: undefined });
    expect(readSnapshot(null).tracks).toEqual([]);
  });
});

describe('branches of a saved project', () => {
  it('snapshot on create and before a switch', async () => {
    branchStore.setState({ projectId: null, branches: [] });
    ensureMainBranch();
    expect(await createBranch('chorus idea')).toBe(true);
    expect(notices.map((n) => n.title)).toEqual(['Branch "chorus idea" created and saved']);
    const idea = branchStore.getState().branches.find((b) => b.name === 'chorus idea');
    await switchBranch(idea?.id as string);
    const { data } = await backendClient()
      .from('project_versions')
      .select('name, description, is_auto_save')
      .eq('project_id', projectId)
      .order('version_number', { ascending: false })
      .limit(2)
      .throwOnError();
    expect(data).toEqual([
      { name: 'Auto-save: main', description: 'Auto-saved before switching to another branch', is_auto_save: true },
      {
        name: 'Branch: chorus idea',
        description: 'Snapshot when branch "chorus idea" was created',
        is_auto_save: false,
      },
    ]);
  });
});

describe('a backend that refuses', () => {
  it('gives the history error, and no snapshot without a session', async () => {
    const refusing = createServer((_request, response) => {
      response.writeHead(400, { 'Content-Type': 'application/json' });
      response.end(JSON.stringify({ message: 'refused' }));
    });
    await new Promise<void>((resolve) => refusing.listen(0, '127.0.0.1', resolve));
    const { port } = refusing.address() as AddressInfo;
    configureBackend({ url: `http://127.0.0.1:${port}`, publicKey: backend.anonKey }, nodeOptions);
    const spy = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    try {
      expect(await listVersions(projectId)).toEqual({ ok: false, error: "Couldn't load version history" });
      expect(await saveVersionSnapshot('x', '', [], false)).toBeNull();
    } finally {
      spy.mockRestore();
      await new Promise<void>((resolve) => refusing.close(() => resolve()));
    }
  });
});
