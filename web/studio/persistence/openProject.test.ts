import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installFeedback, type Notice } from '../../services/feedback';
import { createDefaultProject } from '../model/factories';
import { readStoredRow } from '../model/read';
import type { Track } from '../model/types';
import { loadProject, projectIdOf, studioStore, updateProject } from '../store/studioStore';
import { FakeProjectTable } from '../../tests/support/fakeProjectTable';
import { hoistInlineAudio } from '../media/inlineAudio';
import { OPEN_MESSAGES, openProject, type OpenDeps } from './openProject';
import { refreshOnReturn } from './refreshOnReturn';
import { setTransportLink } from './transportLink';

installFeedback({ notify: () => undefined });

const ID = '22222222-2222-4222-8222-222222222222';
const OTHER_ID = '33333333-3333-4333-8333-333333333333';
const PUBLIC = 'http://127.0.0.1:54321/storage/v1/object/public';

let table: FakeProjectTable;
let notices: Notice[];
let uploads: string[];
let signTracks: OpenDeps['signTracks'];

function deps(): OpenDeps {
  return {
    table,
    userId: async () => 'user-1',
    notify: (notice) => void notices.push(notice),
    signTracks: (tracks) => signTracks(tracks),
    hoist: (tracks, userId, options) =>
      hoistInlineAudio(tracks, userId, {
        ...options,
        upload: async (_user, url) => {
          uploads.push(url);
          if (url.includes('FAIL')) throw new Error('storage refused');
          return `${PUBLIC}/sounds/user-1/inline-${uploads.length}.wav`;
        },
      }),
  };
}

const state = () => studioStore.getState();
const titles = () => notices.map((n) => n.title);
const inline = (length: number, marker = 'A') => 'data:audio/wav;base64,' + marker.repeat(length - 22);
const aiMidi = {
  id: 'c',
  name: 'AI MIDI',
  startTime: 0,
  duration: 8,
  midiNotes: [
    { id: 'n1', pitch: 60, velocity: 100, startTime: 0, duration: 1, channel: 0 },
    { id: 'n2', pitch: 62, velocity: 100, startTime: 6.84, duration: 1, channel: 0 },
  ],
};

beforeEach(() => {
  table = new FakeProjectTable();
  notices = [];
  uploads = [];
  signTracks = async (tracks) => [...tracks];
  loadProject(createDefaultProject());
});

describe('opening a project', () => {
  it('builds the project from its row and says it loaded', async () => {
    table.put({
      id: ID,
      name: 'Stored',
      bpm: 128,
      duration: 64000,
      version: 5,
      tracks: [{ id: 't', name: 'Drums', clips: [{ id: 'c', audioUrl: `${PUBLIC}/audio/u/a.wav` }] }],
      settings: { masterVolume: 0.5, loopRegion: { start: 2, end: 6, enabled: true } },
    });
    signTracks = async (tracks) =>
      tracks.map((t) => ({ ...t, clips: t.clips.map((c) => ({ ...c, audioUrl: `${c.audioUrl}?signed` })) }));
    expect(await openProject(ID, deps())).toBe('opened');
    expect(projectIdOf(state())).toBe(ID);
    expect(state().project).toMatchObject({
      name: 'Stored',
      bpm: 128,
      length: 64,
      masterVolume: 0.5,
      loopRegion: { start: 2, end: 6, enabled: true },
    });
    expect(state().storedRow?.version).toBe(5);
    expect(state().project.tracks[0]?.clips[0]?.audioUrl).toBe(`${PUBLIC}/audio/u/a.wav?signed`);
    expect(state()).toMatchObject({ isLoadingProject: false, hasUnsavedChanges: false });
    expect(titles()).toEqual(['Loaded project: Stored']);
  });

  it.each([
    [30, 30, true],
    [64000, 64, false],
  ])(
    'a stored duration of %s opens as %s s; written in seconds, the next save rewrites it',
    async (stored, length, unsaved) => {
      table.put({ id: ID, name: 'Listed', duration: stored });
      expect(await openProject(ID, deps())).toBe('opened');
      expect(state().project.length).toBe(length);
      expect(state().hasUnsavedChanges).toBe(unsaved);
    },
  );

  it.each([
    ['not-a-uuid', 'invalid', OPEN_MESSAGES.invalidId],
    [OTHER_ID, 'failed', OPEN_MESSAGES.notFound],
  ])('%s: %s with its message, keeping a new project', async (id, outcome, message) => {
    expect(await openProject(id, deps())).toBe(outcome);
    expect(titles()).toEqual([message]);
    expect(projectIdOf(state())).toMatch(/^studio-project-/);
    expect(state().isLoadingProject).toBe(false);
  });

  it('a read error starts a new project in place of the open saved one', async () => {
    loadProject(createDefaultProject(), readStoredRow(OTHER_ID, {}));
    table.failNext = new Error('offline');
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(await openProject(ID, deps())).toBe('failed');
    expect(titles()).toEqual([OPEN_MESSAGES.readFailed]);
    expect(projectIdOf(state())).toMatch(/^studio-project-/);
  });

  it('a later open cancels an earlier one in flight', async () => {
    table.put({ id: ID, name: 'First' });
    table.put({ id: OTHER_ID, name: 'Second' });
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    signTracks = async (tracks) => {
      await gate;
      return [...tracks];
    };
    const first = openProject(ID, deps());
    await vi.waitFor(() => expect(table.calls).toEqual(['read']));
    signTracks = async (tracks) => [...tracks];
    const second = openProject(OTHER_ID, deps());
    expect(await second).toBe('opened');
    release();
    expect(await first).toBe('superseded');
    expect(state().project.name).toBe('Second');
    expect(titles()).toEqual(['Loaded project: Second']);
  });

  it('33 stored tracks open as 32 with the warning', async () => {
    table.put({ id: ID, name: 'Big', tracks: Array.from({ length: 33 }, (_, i) => ({ id: `t${i}` })) });
    await openProject(ID, deps());
    expect(state().project.tracks).toHaveLength(32);
    expect(titles()).toEqual(['Project had 33 tracks — trimmed to 32.', 'Loaded project: Big']);
  });

  it('repairs "AI MIDI" parts stored in seconds and tells how to keep the fix', async () => {
    table.put({ id: ID, name: 'Midi', bpm: 120, tracks: [{ id: 't', name: 'Lead', type: 'midi', clips: [aiMidi] }] });
    await openProject(ID, deps());
    expect(state().project.tracks[0]?.clips[0]?.midiNotes?.[1]?.startTime).toBe(13.68);
    expect(notices[1]).toMatchObject({
      kind: 'info',
      title: 'Fixed the timing of 1 AI MIDI part saved before the timing fix',
      description: 'Lead now play at the project tempo. Save the project to keep the fix.',
    });
  });

  it('oversized inline audio is uploaded and the project marked unsaved; audio at the limit stays inline', async () => {
    const big = inline(100001);
    const atLimit = inline(100000);
    table.put({
      id: ID,
      name: 'Inline',
      tracks: [
        {
          id: 't',
          clips: [
            { id: 'big', audioUrl: big },
            { id: 'ok', audioUrl: atLimit },
          ],
        },
      ],
    });
    await openProject(ID, deps());
    const [moved, kept] = state().project.tracks[0]?.clips ?? [];
    expect(uploads).toEqual([big]);
    expect(moved?.audioUrl).toBe(`${PUBLIC}/sounds/user-1/inline-1.wav`);
    expect(kept?.audioUrl).toBe(atLimit);
    expect(state().hasUnsavedChanges).toBe(true);
    expect(notices[0]).toMatchObject({ kind: 'info', title: 'Moved 1 oversized inline audio clip(s) to your sounds.' });
  });

  it('oversized inline audio that cannot be uploaded stays in the project, never cleared', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const big = inline(100001, 'FAIL');
    table.put({ id: ID, name: 'Inline', tracks: [{ id: 't', clips: [{ id: 'big', audioUrl: big }] }] });
    await openProject(ID, deps());
    expect(state().project.tracks[0]?.clips[0]?.audioUrl).toBe(big);
    expect(state().hasUnsavedChanges).toBe(false);
    expect(notices[0]).toMatchObject({ kind: 'warning', title: "Couldn't upload 1 oversized inline audio clip(s)." });
  });

  it('opening the project already open does nothing', async () => {
    loadProject({ ...createDefaultProject(), name: 'Open' }, readStoredRow(ID, {}));
    expect(await openProject(ID, deps())).toBe('unchanged');
    expect(table.calls).toEqual([]);
  });
});

describe('opening a project with a transport present', () => {
  it('stops playback, clears the loop, adopts the loop region the transport keeps and decodes ahead', async () => {
    const calls: string[] = [];
    setTransportLink({
      isPlaying: () => true,
      stop: () => void calls.push('stop'),
      setLoopRegion: (stored) => {
        calls.push(`loop ${JSON.stringify(stored)}`);
        // The transport normalises what it is given: an end before the start is swapped.
        return stored ? { start: 2, end: 6, enabled: true } : null;
      },
      loopRegion: () => null,
      prefetch: (urls) => void calls.push(`prefetch ${urls.join(' ')}`),
    });
    try {
      table.put({
        id: ID,
        name: 'Looped',
        tracks: [
          {
            id: 't',
            name: 'Keys',
            clips: [
              { id: 'a', audioUrl: `${PUBLIC}/audio/u/a.wav` },
              { id: 'm', audioUrl: `${PUBLIC}/audio/u/muted.wav`, muted: true },
            ],
          },
        ],
        settings: { loopRegion: { start: 6, end: 2, enabled: true } },
      });
      expect(await openProject(ID, deps())).toBe('opened');
      expect(calls).toEqual([
        'stop',
        'loop null',
        'loop {"start":6,"end":2,"enabled":true}',
        `prefetch ${PUBLIC}/audio/u/a.wav`,
      ]);
      expect(state().project.loopRegion).toEqual({ start: 2, end: 6, enabled: true });
    } finally {
      setTransportLink(null);
    }
  });
});

describe('refresh on return', () => {
  const track = (name: string): Partial<Track> => ({ id: 't', name });

  async function openStored(): Promise<void> {
    table.put({ id: ID, name: 'Shared', version: 2, updated_at: '2026-03-01T10:00:00.000Z', tracks: [track('Old')] });
    await openProject(ID, deps());
  }

  const refreshDeps = () => ({ table, signTracks: async (tracks: readonly Track[]) => [...tracks] });

  it('takes newer stored tracks, settings, time and version into a project without unsaved changes', async () => {
    await openStored();
    table.put({
      ...table.rows.get(ID),
      version: 3,
      updated_at: '2026-03-01T11:00:00.000Z',
      tracks: [track('New')],
      settings: { genre: 'Jazz', masterVolume: 1.2 },
    });
    expect(await refreshOnReturn(refreshDeps())).toBe(true);
    expect(state().project).toMatchObject({ genre: 'Jazz', masterVolume: 1.2 });
    expect(state().project.tracks[0]?.name).toBe('New');
    expect(state().storedRow).toMatchObject({ version: 3, updatedAt: '2026-03-01T11:00:00.000Z' });
    expect(state()).toMatchObject({ hasUnsavedChanges: false, undoEntries: [] });
  });

  it('leaves the project alone when the row is not newer, or when there are unsaved changes', async () => {
    await openStored();
    expect(await refreshOnReturn(refreshDeps())).toBe(false);
    table.put({ ...table.rows.get(ID), updated_at: '2026-03-01T12:00:00.000Z', tracks: [track('New')] });
    updateProject((draft) => void (draft.bpm = 90), 'Tempo');
    expect(await refreshOnReturn(refreshDeps())).toBe(false);
    expect(state().project.tracks[0]?.name).toBe('Old');
    expect(table.calls.filter((c) => c === 'read')).toHaveLength(2);
  });

  it('drops its result when an edit is made while it reads', async () => {
    await openStored();
    table.put({ ...table.rows.get(ID), updated_at: '2026-03-01T12:00:00.000Z', tracks: [track('New')] });
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    const refreshing = refreshOnReturn({
      table,
      signTracks: async (tracks) => {
        await gate;
        return [...tracks];
      },
    });
    await vi.waitFor(() => expect(table.calls.filter((c) => c === 'read')).toHaveLength(2));
    updateProject((draft) => void (draft.bpm = 90), 'Tempo');
    release();
    expect(await refreshing).toBe(false);
    expect(state().project.tracks[0]?.name).toBe('Old');
  });
});
