import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installFeedback, type Notice } from '../../services/feedback';
import { createDefaultProject, createTrack } from '../model/factories';
import type { Project } from '../model/types';
import {
  addComment,
  beginUndoGroup,
  commentsInTimeOrder,
  deleteComment,
  endUndoGroup,
  handleRedo,
  handleUndo,
  jumpToHistory,
  adjustProjectQuietly,
  loadProject,
  markSaved,
  markUnsaved,
  projectIdOf,
  resolveComment,
  setPlaybackControl,
  setStoredRow,
  setUserEmail,
  studioStore,
  updateProject,
} from './studioStore';
import { addBusTrack, addTrack, deleteTrack, storeA, toggleABComparison, updateTrack } from './trackActions';

const notices = vi.hoisted(() => [] as Notice[]);
installFeedback({ notify: (notice) => notices.push(notice) });

const state = () => studioStore.getState();
const titles = () => notices.map((n) => n.title);

function open(fields: Partial<Project> = {}): void {
  loadProject({ ...createDefaultProject(), ...fields });
}

beforeEach(() => {
  notices.length = 0;
  setUserEmail(null);
  open();
});

describe('updateProject', () => {
  it('produces a new tree sharing what did not change, marks it unsaved and records a labelled entry', () => {
    open({ tracks: [createTrack({ id: 'track-1' }), createTrack({ id: 'track-2' })] });
    const before = state().project;
    updateProject((draft) => {
      const [first] = draft.tracks;
      if (first) first.volume = 0.5;
    }, 'Set volume');
    const after = state().project;
    expect(after).not.toBe(before);
    expect(before.tracks[0]?.volume).toBe(0.8);
    expect(after.tracks[0]?.volume).toBe(0.5);
    expect(after.tracks[1]).toBe(before.tracks[1]);
    expect(Object.isFrozen(after)).toBe(true);
    expect(state().hasUnsavedChanges).toBe(true);
    expect(state().undoEntries).toEqual([{ description: 'Set volume', index: 0 }]);
    expect(state().undoStack[0]?.project).toBe(before);
  });

  it('accepts a mutator that returns the next project, and labels it "Edit" by default', () => {
    updateProject((draft) => ({ ...draft, name: 'Demo' }));
    expect(state().project.name).toBe('Demo');
    expect(state().undoEntries.map((e) => e.description)).toEqual(['Edit']);
  });

  it('records nothing for an edit that changes nothing', () => {
    updateProject(() => undefined, 'Nothing');
    expect(state().undoEntries).toEqual([]);
    expect(state().hasUnsavedChanges).toBe(false);
  });

  it('keeps the newest 30 entries', () => {
    for (let i = 1; i <= 35; i++) updateProject((draft) => void (draft.bpm = 100 + i), `Tempo ${i}`);
    expect(state().undoEntries).toHaveLength(30);
    expect(state().undoEntries[0]?.description).toBe('Tempo 6');
    expect(state().undoEntries[29]?.description).toBe('Tempo 35');
  });

  it('groups every update between begin and end into one entry with the group label', () => {
    beginUndoGroup('Drag fader');
    for (const v of [0.3, 0.4, 0.5]) updateProject((draft) => void (draft.masterVolume = v), 'Ignored');
    endUndoGroup();
    updateProject((draft) => void (draft.name = 'After'), 'Rename');
    expect(state().undoEntries.map((e) => e.description)).toEqual(['Drag fader', 'Rename']);
    handleUndo();
    handleUndo();
    expect(state().project.masterVolume).toBe(0.8);
  });

  it('a new edit clears the redo stack', () => {
    updateProject((draft) => void (draft.bpm = 90), 'A');
    handleUndo();
    expect(state().redoEntries).toHaveLength(1);
    updateProject((draft) => void (draft.bpm = 95), 'B');
    expect(state().redoEntries).toEqual([]);
  });
});

describe('undo and redo', () => {
  it('restore trees, announce the label and mark the project unsaved', () => {
    updateProject((draft) => void (draft.bpm = 90), 'Set tempo');
    markSaved();
    handleUndo();
    expect(state().project.bpm).toBe(120);
    expect(state().hasUnsavedChanges).toBe(true);
    expect(state().redoEntries).toEqual([{ description: 'Set tempo', index: 0 }]);
    handleRedo();
    expect(state().project.bpm).toBe(90);
    expect(titles()).toEqual(['Undone: Set tempo', 'Redone: Set tempo']);
  });

  it('while playing, pause, restore, and resume from the same playhead with the restored tracks', async () => {
    const calls: string[] = [];
    let playing = true;
    setPlaybackControl({
      isPlaying: () => playing,
      pause: () => {
        playing = false;
        calls.push(`pause with ${state().project.tracks.length} tracks`);
        return 12.5;
      },
      playFrom: (seconds) => {
        playing = true;
        calls.push(`play from ${seconds} with ${state().project.tracks.length} tracks`);
      },
    });
    try {
      addTrack();
      handleUndo();
      expect(calls).toEqual(['pause with 1 tracks']);
      await vi.waitFor(() => expect(calls).toEqual(['pause with 1 tracks', 'play from 12.5 with 0 tracks']));
      playing = false;
      handleRedo();
      expect(calls).toHaveLength(2);
    } finally {
      setPlaybackControl(null);
    }
  });

  it('do nothing on empty stacks', () => {
    handleUndo();
    handleRedo();
    expect(notices).toEqual([]);
    expect(state().hasUnsavedChanges).toBe(false);
  });

  it('fault: keep the current id and stored row, so an undo after a save is no save conflict', () => {
    open();
    const unsavedId = projectIdOf(state());
    expect(unsavedId).toMatch(/^studio-project-/);
    updateProject((draft) => void (draft.name = 'Renamed'), 'Rename');
    // A first save gives the project its row: the row's id, version, team and creation time.
    const row = {
      id: 'row-1',
      version: 2,
      teamId: 'team-1',
      createdAt: '2026-02-02T00:00:00Z',
      updatedAt: '2026-02-02T00:00:00Z',
    };
    setStoredRow(row);
    expect(projectIdOf(state())).toBe('row-1');
    handleUndo();
    expect(state().project.name).toBe('Untitled Project');
    expect(projectIdOf(state())).toBe('row-1');
    expect(state().storedRow).toEqual(row);
    handleRedo();
    expect(state().project.name).toBe('Renamed');
    expect(projectIdOf(state())).toBe('row-1');
    expect(state().storedRow).toEqual(row);
    // The whole history, both ways, never reopens the unsaved project.
    jumpToHistory(-1);
    jumpToHistory(1);
    expect(projectIdOf(state())).toBe('row-1');
    expect(state().undoStack.every((entry) => !('id' in entry.project))).toBe(true);
  });

  it('opens an unsaved project under a fresh unsaved id, and a stored one under its row’s id', () => {
    open();
    const first = projectIdOf(state());
    open();
    expect(projectIdOf(state())).not.toBe(first);
    expect(projectIdOf(state())).toMatch(/^studio-project-/);
    loadProject(createDefaultProject(), {
      id: 'row-5',
      version: 1,
      teamId: null,
      createdAt: 'c',
      updatedAt: 'u',
    });
    expect(projectIdOf(state())).toBe('row-5');
  });

  it('fault: a team removed since the edit is not brought back by undo', () => {
    const row = {
      id: 'row-1',
      version: 1,
      teamId: 'team-1',
      createdAt: '2026-01-01T00:00:00Z',
      updatedAt: '2026-01-01T00:00:00Z',
    };
    loadProject(createDefaultProject(), row);
    updateProject((draft) => void (draft.name = 'X'), 'Rename');
    setStoredRow({ ...row, teamId: null });
    handleUndo();
    expect(state().storedRow?.teamId).toBeNull();
  });

  it('jump several steps through the history and close an open group', () => {
    for (const bpm of [100, 110, 130]) updateProject((draft) => void (draft.bpm = bpm), `Tempo ${bpm}`);
    jumpToHistory(-2);
    expect(state().project.bpm).toBe(100);
    expect(state().undoEntries.map((e) => e.description)).toEqual(['Tempo 100']);
    expect(state().redoEntries.map((e) => e.description)).toEqual(['Tempo 130', 'Tempo 110']);
    jumpToHistory(1);
    expect(state().project.bpm).toBe(110);
    expect(titles()).toEqual(['Undone: Tempo 110', 'Redone: Tempo 110']);

    beginUndoGroup('Group');
    updateProject((draft) => void (draft.bpm = 140));
    handleUndo();
    updateProject((draft) => void (draft.bpm = 150), 'After undo');
    expect(state().undoEntries.at(-1)?.description).toBe('After undo');
  });

  it('deleting a bus removes every reference, and undo restores them all', () => {
    addBusTrack();
    const busId = state().project.tracks[0]?.id as string;
    addTrack();
    const trackId = state().project.tracks[1]?.id as string;
    updateTrack(trackId, { groupId: busId, sendRouting: [{ targetTrackId: busId, amount: 0.5, preFader: false }] });
    const routed = state().project;
    deleteTrack(busId);
    expect(state().project.tracks.map((t) => t.id)).toEqual([trackId]);
    expect(state().project.tracks[0]).not.toHaveProperty('groupId');
    expect(state().project.tracks[0]?.sendRouting).toEqual([]);
    expect(state().undoEntries.at(-1)?.description).toBe('Delete Bus 1');
    handleUndo();
    expect(state().project.tracks).toEqual(routed.tracks);
  });
});

describe('edits through the store', () => {
  it('refusals notify and record nothing', () => {
    open({ tracks: Array.from({ length: 32 }, () => createTrack()) });
    expect(addTrack()).toBe(false);
    expect(notices).toEqual([{ kind: 'error', title: 'Maximum of 32 tracks reached' }]);
    expect(state().undoEntries).toEqual([]);
  });

  it('track additions are logged under the user name, newest first, at most 100', () => {
    addTrack('midi');
    expect(state().activityLog[0]).toMatchObject({
      type: 'track',
      description: 'Added track "Track 1"',
      userName: 'You',
      userColor: '#3b82f6',
    });
    setUserEmail('ana.lopez@example.com');
    addBusTrack();
    expect(state().activityLog[0]).toMatchObject({ description: 'Added track "Bus 1"', userName: 'ana.lopez' });
    expect(state().activityLog[0]?.id).toMatch(/^activity-/);
    for (let i = 0; i < 120; i++) addComment(1, `c${i}`);
    expect(state().activityLog).toHaveLength(100);
  });

  it('A/B comparison flips between the stored and current mix', () => {
    expect(toggleABComparison()).toBe(false);
    expect(titles()).toEqual(['Store A state first']);
    storeA();
    updateProject((draft) => void (draft.masterVolume = 0.3), 'Master');
    toggleABComparison();
    expect(state().project.masterVolume).toBe(0.8);
    expect(state().listeningToA).toBe(true);
    toggleABComparison();
    expect(state().project.masterVolume).toBe(0.3);
    expect(titles().slice(1)).toEqual([
      'A state stored. Press B to compare.',
      'Listening to A (stored state)',
      'Back to B (current mix)',
    ]);
    expect(state().undoEntries.map((e) => e.description)).toEqual(['Edit', 'Master', 'Edit', 'Edit']);
  });
});

describe('change counter', () => {
  it('counts edits, undo and redo; a save of an older count leaves the project unsaved', () => {
    updateProject((draft) => void (draft.bpm = 90), 'A');
    const written = state().changeCount;
    updateProject((draft) => void (draft.bpm = 100), 'B');
    markSaved('2026-01-01T00:00:00.000Z', written);
    expect(state()).toMatchObject({ hasUnsavedChanges: true, lastSavedAt: '2026-01-01T00:00:00.000Z' });
    markSaved();
    expect(state().hasUnsavedChanges).toBe(false);
    handleUndo();
    handleRedo();
    expect(state().changeCount).toBe(written + 3);
  });

  it('an edit that changes nothing does not count; quiet adjustments neither count nor mark unsaved', () => {
    const before = state().changeCount;
    updateProject((draft) => void (draft.bpm = 120), 'Nothing');
    adjustProjectQuietly((draft) => void (draft.notes = 'taken in'));
    setStoredRow({ id: 'row-7', version: 7, teamId: null, createdAt: 'c', updatedAt: 'u' });
    expect(state()).toMatchObject({ changeCount: before, hasUnsavedChanges: false, undoEntries: [] });
    expect(state().project.notes).toBe('taken in');
    expect(projectIdOf(state())).toBe('row-7');
    expect(state().storedRow?.version).toBe(7);
    markUnsaved();
    expect(state()).toMatchObject({ changeCount: before + 1, hasUnsavedChanges: true, undoEntries: [] });
  });
});

describe('session state', () => {
  it('starts with the working key, automation mode and empty lists', () => {
    expect(state()).toMatchObject({
      workingKey: 'C Major',
      automationMode: 'read',
      selectedTrackId: null,
      activityLog: [],
      comments: [],
      isLoadingProject: false,
      isSaving: false,
      autoSaveStatus: 'idle',
      lastSavedAt: null,
    });
  });

  it('comments: added in time, listed in time order, resolved and deleted; empty text adds nothing', () => {
    open({ length: 60 });
    setUserEmail('sam@example.com');
    addComment(12.6, '  Louder here  ');
    addComment(3, 'Intro drags');
    addComment(500, 'Past the end');
    const agent = addComment(5, 'Try a fill', true);
    expect(addComment(1, '   ')).toBeNull();
    const ordered = commentsInTimeOrder(state().comments);
    expect(ordered.map((c) => [c.time, c.text, c.userName])).toEqual([
      [3, 'Intro drags', 'sam'],
      [5, 'Try a fill', 'AI Agent'],
      [12.6, 'Louder here', 'sam'],
      [60, 'Past the end', 'sam'],
    ]);
    expect(agent).toMatchObject({ userColor: '#8b5cf6', resolved: false });
    expect(state().activityLog[0]?.description).toBe('Added comment at 5s');
    expect(state().activityLog.at(-1)?.description).toBe('Added comment at 13s');
    resolveComment(agent?.id as string);
    deleteComment(ordered[0]?.id as string);
    expect(state().comments.map((c) => [c.text, c.resolved])).toEqual([
      ['Louder here', false],
      ['Past the end', false],
      ['Try a fill', true],
    ]);
  });
});
