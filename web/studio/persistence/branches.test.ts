import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installFeedback, type Notice } from '../../services/feedback';
import { fullProject } from '../../tests/support/testProject';
import { createDefaultProject, createTrack } from '../model/factories';
import type { Project } from '../model/types';
import { addTrack, deleteTrack } from '../store/trackActions';
import { readStoredRow } from '../model/read';
import { handleUndo, loadProject, setStoredRow, studioStore } from '../store/studioStore';
import { branchStore, createBranch, deleteBranch, ensureMainBranch, mergeBranch, switchBranch } from './branches';

const notices = vi.hoisted(() => [] as Notice[]);
installFeedback({ notify: (notice) => notices.push(notice) });

// An unsaved project: no snapshots are written, so none of this needs a backend.
function open(project: Project): void {
  loadProject(project);
  ensureMainBranch();
}

const names = () => studioStore.getState().project.tracks.map((t) => t.name);
const branches = () => branchStore.getState().branches;
function byName(name: string) {
  const branch = branches().find((b) => b.name === name);
  if (!branch) throw new Error(`no branch ${name}`);
  return branch;
}
const titles = () => notices.map((n) => n.title);

beforeEach(() => {
  notices.length = 0;
  open({ ...createDefaultProject(), tracks: [createTrack({ id: 'drums', name: 'Drums' })] });
});

describe('branches', () => {
  it('start with an active "main" branch holding the loaded tracks, once per project', () => {
    expect(branches()).toEqual([
      {
        id: 'main',
        name: 'main',
        parentBranch: '',
        createdAt: expect.any(String),
        tracks: [expect.objectContaining({ name: 'Drums' })],
        description: 'Main branch',
        isActive: true,
      },
    ]);
    ensureMainBranch();
    expect(branches()).toHaveLength(1);
    open({ ...createDefaultProject(), tracks: [] });
    expect(branches()).toHaveLength(1);
    expect(branches()[0]?.tracks).toEqual([]);
  });

  it('are created from the current tracks, inactive, and say so (not "saved" for an unsaved project)', async () => {
    addTrack('audio');
    expect(await createBranch('  idea  ')).toBe(true);
    expect(titles()).toEqual(['Branch "idea" created']);
    expect(byName('idea')).toMatchObject({ parentBranch: 'main', isActive: false, description: '' });
    expect(byName('idea').id).toMatch(/^branch-/);
    expect(byName('idea').tracks.map((t) => t.name)).toEqual(['Drums', 'Track 1']);

    expect(await createBranch('idea')).toBe(false);
    expect(await createBranch('   ')).toBe(false);
    expect(titles().slice(1)).toEqual(['Failed to create branch', 'Failed to create branch']);
  });

  it('switch: the branch left keeps its edits, the target’s tracks open, as one undo entry', async () => {
    await createBranch('idea');
    addTrack('audio'); // made on main after the branch
    expect(await switchBranch(byName('idea').id)).toBe(true);
    expect(names()).toEqual(['Drums']);
    expect(byName('main').tracks.map((t) => t.name)).toEqual(['Drums', 'Track 1']);
    expect(branches().map((b) => [b.name, b.isActive])).toEqual([
      ['main', false],
      ['idea', true],
    ]);
    expect(studioStore.getState().undoEntries.at(-1)?.description).toBe('Switch to branch idea');

    deleteTrack('drums');
    await switchBranch('main');
    expect(names()).toEqual(['Drums', 'Track 1']);
    expect(byName('idea').tracks).toEqual([]);
    handleUndo();
    expect(names()).toEqual([]);
  });

  it('merge adds only the tracks the project lacks, and refuses past the track limit', async () => {
    await createBranch('idea');
    await switchBranch(byName('idea').id);
    addTrack('audio');
    await switchBranch('main');
    deleteTrack('drums');
    notices.length = 0;
    expect(await mergeBranch(byName('idea').id)).toBe(true);
    expect(names()).toEqual(['Drums', 'Track 1']);
    expect(titles()).toEqual(['Branch merged successfully']);
    expect(studioStore.getState().undoEntries.at(-1)?.description).toBe('Merge branch idea');

    open(fullProject(31));
    await createBranch('wide');
    addTrack('audio');
    await switchBranch(byName('wide').id);
    deleteTrack('track-0');
    deleteTrack('track-1');
    addTrack('audio');
    addTrack('audio');
    notices.length = 0;
    expect(await mergeBranch('main')).toBe(false);
    expect(titles()).toEqual(['Maximum of 32 tracks reached']);
    expect(names()).toHaveLength(31);
  });

  it('survive the first save, which gives the project its row id, but not opening the project again', async () => {
    await createBranch('idea');
    const row = readStoredRow('0b7f3c1e-5d2a-4c8e-9f10-1a2b3c4d5e6f', {});
    setStoredRow(row);
    ensureMainBranch();
    expect(branches().map((b) => b.name)).toEqual(['main', 'idea']);

    loadProject({ ...createDefaultProject(), tracks: [] }, row);
    ensureMainBranch();
    expect(branches().map((b) => [b.name, b.tracks.length])).toEqual([['main', 0]]);
  });

  it('delete forgets an inactive branch and never the active one', async () => {
    await createBranch('idea');
    expect(deleteBranch('main')).toBe(false);
    expect(deleteBranch(byName('idea').id)).toBe(true);
    expect(branches().map((b) => b.name)).toEqual(['main']);
  });
});
