import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { createClip, createDefaultProject, createTrack } from '../model/factories';
import type { Project, StoredRow, Track } from '../model/types';
import { handleUndo, loadProject, projectIdOf, studioStore } from '../store/studioStore';
import {
  audioExtension,
  exportProjectJSON,
  importProjectJSON,
  parseProjectPayload,
  type FileProject,
  type ImportContext,
} from './projectJson';

const project = () => studioStore.getState().project;
const storedRow = () => studioStore.getState().storedRow;
const projectId = () => projectIdOf(studioStore.getState());

/** The row `id` of a saved project, at `version`. */
const row = (id: string, version: number, teamId: string | null = null): StoredRow => ({
  id,
  version,
  teamId,
  createdAt: '2025-05-05T00:00:00.000Z',
  updatedAt: '2025-05-06T00:00:00.000Z',
});

function open(fields: Partial<Project> = {}, stored: StoredRow | null = null): void {
  loadProject({ ...createDefaultProject(), ...fields }, stored);
}

function payload(tracks: unknown[], fields: Record<string, unknown> = {}): Record<string, unknown> {
  return {
    schema: 'quorvale-project',
    version: 1,
    exportedAt: '2026-01-01T00:00:00.000Z',
    project: { name: 'From file', bpm: 90, tracks, ...fields },
  };
}

/** An import context with a signed-in user whose uploads are recorded (or fail with `failWith`). */
function recordingContext(userId: string | null, failWith?: string) {
  const uploads: { userId: string; fileName: string; type: string; text: string }[] = [];
  const removed: string[][] = [];
  const context: ImportContext = {
    userId: async () => userId,
    upload: async (user, fileName, blob) => {
      if (failWith) throw new Error(failWith);
      uploads.push({ userId: user, fileName, type: blob.type, text: await blob.text() });
      return { url: `https://store.test/sounds/${user}/${fileName}`, path: `${user}/${fileName}` };
    },
    remove: async (paths) => {
      removed.push(paths);
    },
  };
  return { context, uploads, removed };
}

const WAV_DATA = `data:audio/wav;base64,${Buffer.from('RIFF-fake-wave').toString('base64')}`;

beforeEach(() => open());

describe('checks of an import payload, in order', () => {
  it.each([
    ['a string that is not JSON', '{"schema": ', 'Import payload was a string but not valid JSON'],
    ['null', null, 'Import payload is not an object'],
    ['a list', [payload([])], 'Import payload is not an object'],
    ['a number in a string', '42', 'Import payload is not an object'],
    [
      'another schema (checked before the version)',
      { schema: 'other', version: 9 },
      'Payload is not a quorvale-project export',
    ],
    ['no version', { schema: 'quorvale-project', project: { tracks: [] } }, 'Payload missing version field'],
    [
      'a version in words',
      { schema: 'quorvale-project', version: '1', project: { tracks: [] } },
      'Payload missing version field',
    ],
    [
      'version 2 (checked before the project)',
      { schema: 'quorvale-project', version: 2 },
      'Payload version 2 is newer than supported (1). Update Quorvale.',
    ],
    ['no project', { schema: 'quorvale-project', version: 1 }, 'Payload missing project field'],
    ['a project list', { schema: 'quorvale-project', version: 1, project: [] }, 'Payload missing project field'],
    [
      'no tracks',
      { schema: 'quorvale-project', version: 1, project: { name: 'x' } },
      'Project payload has no tracks array',
    ],
    [
      'tracks not a list',
      { schema: 'quorvale-project', version: 1, project: { tracks: {} } },
      'Project payload has no tracks array',
    ],
  ])('refuses %s', async (_name, input, error) => {
    expect(parseProjectPayload(input)).toEqual({ error });
    open({ tracks: [createTrack({ name: 'Kept' })] });
    const before = project();
    expect(await importProjectJSON(input, 'replace', recordingContext(null).context)).toEqual({ ok: false, error });
    expect(project()).toBe(before);
    expect(studioStore.getState().undoStack).toHaveLength(0);
  });

  it('accepts the JSON text of a payload and an older version', () => {
    expect(parseProjectPayload(JSON.stringify(payload([{ name: 'A' }], {})))).toMatchObject({
      tracks: [{ name: 'A' }],
    });
    expect(parseProjectPayload({ ...payload([]), version: 0 })).toMatchObject({ tracks: [] });
  });
});

describe('damaged files', () => {
  it('import with what can be kept, without throwing', async () => {
    const file = payload([
      null,
      7,
      'track',
      { clips: 'none' },
      {
        name: '',
        volume: '0.5',
        clips: [null, { name: 5, audioData: 42, startTime: -3 }],
        effects: [1, { id: 'fx' }],
        automationLanes: 'x',
        sendRouting: [null, { targetTrackId: 3 }],
        pollute: { polluted: true },
      },
      { type: 'weird', busInputIds: 'x', linkedTrackId: 12 },
    ]);
    // A "__proto__" key in the text must stay an ordinary field of its object.
    const text = JSON.stringify(file).replace('"pollute"', '"__proto__"');
    const result = await importProjectJSON(text, 'mergeTracks', recordingContext(null).context);
    expect(result).toMatchObject({ ok: true, message: 'Merged 3 tracks into project', warnings: [] });
    const tracks = project().tracks;
    expect(tracks.map((t) => [t.name, t.type, t.volume])).toEqual([
      ['Track', 'audio', 0.8],
      ['Track', 'audio', 0.8],
      ['Track', 'audio', 0.8],
    ]);
    expect(tracks[1]?.clips).toHaveLength(1);
    expect(tracks[1]?.clips[0]).toMatchObject({ name: 'Clip', startTime: 0 });
    expect(tracks[1]?.sendRouting).toEqual([]);
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
    expect((tracks[1] as unknown as Record<string, unknown>).polluted).toBeUndefined();
  });
});

describe('extension of imported embedded audio', () => {
  it.each([
    ['audio/mpeg', 'mp3'],
    ['audio/mp3', 'mp3'],
    ['audio/wav', 'wav'],
    ['audio/x-wav', 'wav'],
    ['audio/ogg', 'ogg'],
    ['audio/flac', 'flac'],
    ['audio/aiff', 'aiff'],
    ['audio/webm', 'webm'],
    ['audio/mp4', 'bin'],
    ['', 'wav'],
  ])('%s → %s', (type, extension) => {
    expect(audioExtension(type)).toBe(extension);
  });
});

describe('track capacity', () => {
  const many = (n: number, prefix = 'T') =>
    Array.from({ length: n }, (_, i) => ({ id: `${prefix}${i}`, name: `${prefix}${i}` }));

  it('replace keeps the first 32 tracks and says how many were cut', async () => {
    const result = await importProjectJSON(payload(many(35)), 'replace', recordingContext(null).context);
    expect(result).toMatchObject({
      ok: true,
      message: 'Replaced project — 32 tracks (1 warnings)',
      warnings: ['Truncated 3 track(s) — payload exceeds 32-track limit'],
    });
    expect(project().tracks.map((t) => t.name)).toEqual(many(32).map((t) => t.name));
  });

  it('merge fills the room left and says how many were cut', async () => {
    open({ tracks: many(30, 'Own').map((t) => createTrack(t)) });
    const result = await importProjectJSON(payload(many(5)), 'mergeTracks', recordingContext(null).context);
    expect(result).toMatchObject({
      ok: true,
      message: 'Merged 2 tracks into project (1 warnings)',
      warnings: ['Truncated 3 track(s) — merge would exceed the 32-track limit'],
    });
    expect(
      project()
        .tracks.map((t) => t.name)
        .slice(28),
    ).toEqual(['Own28', 'Own29', 'T0', 'T1']);
  });

  it('merge into a full project is refused and changes nothing', async () => {
    open({ tracks: many(32, 'Own').map((t) => createTrack(t)) });
    const before = project();
    const result = await importProjectJSON(payload(many(1)), 'mergeTracks', recordingContext(null).context);
    expect(result).toEqual({ ok: false, error: 'Project already at the 32-track limit — cannot merge' });
    expect(project()).toBe(before);
  });
});

describe('replace', () => {
  it('keeps the open project’s id, version, team and creation time, and is one undo entry', async () => {
    open({ tracks: [createTrack()] }, row('row-1', 7, 'team-1'));
    const file = payload(
      [
        { id: 'f1', name: 'Lead', volume: 3, pan: -9 },
        { name: 'Odd', volume: 'loud' },
      ],
      {
        id: 'other-row',
        version: 99,
        team_id: 'their-team',
        created_at: '2020-01-01T00:00:00.000Z',
        timeSignature: [3, 4],
      },
    );
    const result = await importProjectJSON(file, 'replace', recordingContext(null).context);
    expect(result).toMatchObject({ ok: true, message: 'Replaced project — 2 tracks', warnings: [] });
    const p = project();
    expect(projectId()).toBe('row-1');
    expect(storedRow()).toEqual(row('row-1', 7, 'team-1'));
    for (const fact of ['id', 'version', 'team_id', 'created_at']) expect(p).not.toHaveProperty(fact);
    expect(p).toMatchObject({ name: 'From file', bpm: 90, timeSignature: [3, 4] });
    // Levels from a file are brought into the fader's range.
    expect(p.tracks.map((t) => [t.name, t.volume, t.pan])).toEqual([
      ['Lead', 1, -1],
      ['Odd', 0.8, 0],
    ]);
    expect(studioStore.getState().undoEntries.map((e) => e.description)).toEqual(['Import project (replace)']);
  });

  it('does not give an unowned project a team', async () => {
    open({}, row('row-2', 3));
    await importProjectJSON(
      payload([], { team_id: 'their-team', version: 40 }),
      'replace',
      recordingContext(null).context,
    );
    expect(project()).not.toHaveProperty('team_id');
    expect(storedRow()).toEqual(row('row-2', 3));
  });

  it('drops references to tracks the file leaves out', async () => {
    const file = payload(
      [
        { id: 'bus', name: 'Bus', type: 'bus', busInputIds: ['a', 'gone'] },
        {
          id: 'a',
          name: 'A',
          sendRouting: [
            { targetTrackId: 'gone', amount: 1 },
            { targetTrackId: 'bus', amount: 0.5 },
          ],
          linkedTrackId: 'gone',
        },
      ],
      { trackGroups: [{ id: 'g', name: 'G', color: '#fff', collapsed: false, trackIds: ['a', 'gone'] }] },
    );
    await importProjectJSON(file, 'replace', recordingContext(null).context);
    const [bus, a] = project().tracks as [Track, Track];
    expect(bus.busInputIds).toEqual(['a']);
    expect(a.sendRouting).toEqual([{ targetTrackId: 'bus', amount: 0.5, preFader: false }]);
    expect(a.linkedTrackId).toBeUndefined();
    expect(project().trackGroups?.[0]?.trackIds).toEqual(['a']);
  });

  it('gives a track that repeats an earlier track’s id a fresh one; references keep naming the first', async () => {
    const file = payload([
      { id: 'a', name: 'First' },
      { id: 'a', name: 'Second', linkedTrackId: 'a' },
      { id: 'bus', name: 'Bus', type: 'bus', busInputIds: ['a'] },
    ]);
    expect(await importProjectJSON(file, 'replace', recordingContext(null).context)).toMatchObject({ ok: true });
    const [first, second, bus] = project().tracks as [Track, Track, Track];
    expect(first.id).toBe('a');
    expect(second.id).not.toBe('a');
    expect(new Set(project().tracks.map((t) => t.id)).size).toBe(3);
    expect(second.linkedTrackId).toBe('a');
    expect(bus.busInputIds).toEqual(['a']);
  });
});

describe('merge', () => {
  const routedFile = () =>
    payload([
      {
        id: 'src',
        name: 'Vocal',
        color: '#123456',
        effects: [
          {
            id: 'fx-1',
            name: 'Comp',
            type: 'compressor',
            enabled: true,
            parameters: {},
            sidechainSourceTrackId: 'kick',
          },
        ],
        automationLanes: [
          { id: 'lane-1', parameter: 'fx-1:threshold', label: 'Threshold', points: [{ time: 0, value: 0.5 }] },
          { id: 'lane-2', parameter: 'fx-missing:mix', label: 'Mix', points: [] },
          { id: 'lane-3', parameter: 'volume', label: 'Volume', points: [] },
        ],
        sendRouting: [
          { targetTrackId: 'bus', amount: 0.4 },
          { targetTrackId: 'not-in-file', amount: 1 },
        ],
        linkedTrackId: 'kick',
        groupId: 'folder',
        vcaGroupId: 'not-in-file',
        clips: [{ id: 'clip-1', name: 'Take', startTime: 1, duration: 2 }],
      },
      { id: 'kick', name: 'Kick' },
      { id: 'bus', name: 'Verb', type: 'bus', busInputIds: ['src', 'not-in-file'] },
      { id: 'folder', name: 'Group', type: 'folder' },
    ]);

  it('gives every track, clip, insert and lane a new id and follows the routing to them', async () => {
    // The open project already holds the very ids of the file (a project merged into itself).
    open({ tracks: [createTrack({ id: 'src', name: 'Mine' }), createTrack({ id: 'kick', name: 'Mine 2' })] });
    const result = await importProjectJSON(routedFile(), 'mergeTracks', recordingContext(null).context);
    expect(result).toMatchObject({ ok: true, message: 'Merged 4 tracks into project' });
    const tracks = project().tracks;
    const [mine, mine2, vocal, kick, bus, folder] = tracks as [Track, Track, Track, Track, Track, Track];
    expect([mine.id, mine2.id]).toEqual(['src', 'kick']);
    const ids = new Set(tracks.map((t) => t.id));
    expect(ids.size).toBe(6);
    for (const old of ['src', 'kick', 'bus', 'folder'])
      expect([vocal, kick, bus, folder].map((t) => t.id)).not.toContain(old);

    expect(vocal.sendRouting).toEqual([{ targetTrackId: bus.id, amount: 0.4, preFader: false }]);
    expect(vocal.linkedTrackId).toBe(kick.id);
    expect(vocal.groupId).toBe(folder.id);
    expect(vocal.vcaGroupId).toBeUndefined();
    expect(bus.busInputIds).toEqual([vocal.id]);
    const [fx] = vocal.effects;
    expect(fx?.id).not.toBe('fx-1');
    expect(fx?.sidechainSourceTrackId).toBe(kick.id);
    expect(vocal.automationLanes.map((l) => l.parameter)).toEqual([`${fx?.id}:threshold`, 'volume']);
    expect(vocal.automationLanes.map((l) => l.id)).not.toContain('lane-1');
    expect(vocal.clips[0]).toMatchObject({ name: 'Take', startTime: 1, duration: 2 });
    expect(vocal.clips[0]?.id).not.toBe('clip-1');

    // No imported track names an id the project lacks.
    const referenced = [vocal, kick, bus, folder].flatMap((t) => [
      ...(t.busInputIds ?? []),
      ...(t.sendRouting ?? []).map((s) => s.targetTrackId),
      ...[t.linkedTrackId, t.groupId, t.parentFolderId, t.vcaGroupId].filter((id) => id !== undefined),
      ...t.effects.flatMap((e) => (e.sidechainSourceTrackId ? [e.sidechainSourceTrackId] : [])),
    ]);
    for (const id of referenced) expect(ids).toContain(id);
  });

  it('colours colourless tracks by the place they land in, keeps given colours, and is one undo entry', async () => {
    open({ tracks: [createTrack(), createTrack(), createTrack()] });
    await importProjectJSON(
      payload([{ name: 'A' }, { name: 'B', color: '#abcdef' }]),
      'mergeTracks',
      recordingContext(null).context,
    );
    expect(
      project()
        .tracks.slice(3)
        .map((t) => t.color),
    ).toEqual(['#FBBF24', '#abcdef']);
    expect(studioStore.getState().undoEntries.map((e) => e.description)).toEqual(['Import tracks']);
  });
});

describe('embedded audio', () => {
  const withAudio = (audioData: string, name = 'Loop') =>
    payload([
      {
        name: 'Drums',
        clips: [{ id: 'c', name, startTime: 0, duration: 1, audioUrl: 'https://old/x.wav', audioData }],
      },
    ]);

  it('is uploaded to the signed-in user’s sounds, and undo restores the project and removes it', async () => {
    open({ tracks: [createTrack({ name: 'Before' })] }, row('row-3', 4));
    const { context, uploads, removed } = recordingContext('user-1');
    const result = await importProjectJSON(withAudio(WAV_DATA), 'replace', context);
    if (!result.ok) throw new Error(result.error);
    expect(uploads).toEqual([
      {
        userId: 'user-1',
        fileName: expect.stringMatching(/^imported-[0-9a-f-]{36}\.wav$/),
        type: 'audio/wav',
        text: 'RIFF-fake-wave',
      },
    ]);
    const clip = project().tracks[0]?.clips[0] as unknown as Record<string, unknown>;
    expect(clip.audioUrl).toBe(`https://store.test/sounds/user-1/${uploads[0]?.fileName}`);
    expect(clip).not.toHaveProperty('audioData');

    await result.undo();
    expect(project().tracks.map((t) => t.name)).toEqual(['Before']);
    expect(projectId()).toBe('row-3');
    expect(storedRow()?.version).toBe(4);
    expect(studioStore.getState().undoEntries.map((e) => e.description)).toEqual([
      'Import project (replace)',
      'Undo import',
    ]);
    expect(removed).toEqual([[`user-1/${uploads[0]?.fileName}`]]);

    // Undoing the "Undo import" entry brings the import back: it is an ordinary edit.
    handleUndo();
    expect(project().tracks.map((t) => t.name)).toEqual(['Drums']);
  });

  it('stays inline without a signed-in user, and when the upload fails (with a warning)', async () => {
    await importProjectJSON(withAudio(WAV_DATA), 'replace', recordingContext(null).context);
    expect(project().tracks[0]?.clips[0]?.audioUrl).toBe(WAV_DATA);

    const failing = recordingContext('user-1', 'bucket is full');
    const result = await importProjectJSON(withAudio(WAV_DATA, 'Hat'), 'replace', failing.context);
    expect(result).toMatchObject({
      ok: true,
      message: 'Replaced project — 1 tracks (1 warnings)',
      warnings: ['Failed to upload embedded audio for clip "Hat": bucket is full'],
    });
    expect(project().tracks[0]?.clips[0]?.audioUrl).toBe(WAV_DATA);
  });

  it('over 50 MB of text is skipped and the clip keeps its address', async () => {
    const huge = `data:audio/wav;base64,${'A'.repeat(50 * 1024 * 1024)}`;
    const { context, uploads } = recordingContext('user-1');
    const result = await importProjectJSON(withAudio(huge, 'Big'), 'replace', context);
    expect(result).toMatchObject({ ok: true, warnings: ['Clip "Big" has inline audio over 50MB — skipped'] });
    expect(uploads).toEqual([]);
    expect(project().tracks[0]?.clips[0]?.audioUrl).toBe('https://old/x.wav');
  });
});

describe('MIDI parts saved in seconds', () => {
  it('are converted to beats on import and reported', async () => {
    // 4 s at 120 bpm spans 8 beats; notes ending at 3.92 "beats" are really seconds.
    const notes = [
      { id: 'n1', pitch: 60, velocity: 100, startTime: 0, duration: 1, channel: 0 },
      { id: 'n2', pitch: 62, velocity: 100, startTime: 2, duration: 1.92, channel: 0 },
    ];
    const file = payload(
      [{ name: 'Keys', type: 'midi', clips: [{ name: 'AI MIDI', startTime: 0, duration: 4, midiNotes: notes }] }],
      {
        bpm: 120,
      },
    );
    const result = await importProjectJSON(file, 'replace', recordingContext(null).context);
    expect(result).toMatchObject({ warnings: ['Converted 1 AI MIDI part(s) saved in seconds to beats: Keys'] });
    expect(project().tracks[0]?.clips[0]?.midiNotes?.map((n) => [n.startTime, n.duration])).toEqual([
      [0, 2],
      [4, 3.84],
    ]);
  });
});

describe('export', () => {
  let server: Server;
  let base: string;
  beforeAll(async () => {
    server = createServer((request, response) => {
      if (request.url === '/tone.wav') {
        response.writeHead(200, { 'Content-Type': 'audio/wav' });
        response.end('RIFF-tone');
      } else {
        response.writeHead(404).end();
      }
    });
    await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
    base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  });
  afterAll(() => new Promise<void>((resolve) => server.close(() => resolve())));

  const sample = (): FileProject => ({
    ...createDefaultProject(),
    id: 'row-8',
    name: 'Song',
    masterVolume: Number.NaN,
    abSnapshot: { tracks: [], masterVolume: 1, masterEffects: [] },
    tracks: [
      createTrack({ name: 'Drums', clips: [createClip({ name: 'Tone', audioUrl: `${base}/tone.wav` })] }),
      createTrack({
        name: 'Bass',
        clips: [
          createClip({ name: 'Gone', audioUrl: `${base}/missing.wav` }),
          createClip({ name: 'Inline', audioUrl: WAV_DATA }),
        ],
      }),
      createTrack({ name: 'Keys' }),
    ],
  });

  it('writes the whole project under its id, without its A/B snapshot or numbers a file cannot hold', async () => {
    const result = await exportProjectJSON(sample());
    expect(result.payload).toMatchObject({
      schema: 'quorvale-project',
      version: 1,
      project: { id: 'row-8', name: 'Song', masterVolume: 0 },
    });
    expect(result.payload.project).not.toHaveProperty('abSnapshot');
    expect(result.payload).not.toHaveProperty('hasEmbeddedAudio');
    expect(result.payload).not.toHaveProperty('partial');
    expect(result.text).toBe(JSON.stringify(result.payload, null, 2));
    expect(result.message).toBe(
      `Exported 3 tracks (${(new TextEncoder().encode(result.text).length / 1024).toFixed(1)} KB)`,
    );
  });

  it('embeds fetched audio, leaves failures and inline audio as they are, and keeps only the named tracks', async () => {
    const result = await exportProjectJSON(sample(), { embedAudio: true, trackNames: ['drums', 'BASS'] });
    expect(result.payload).toMatchObject({ hasEmbeddedAudio: true, partial: { trackNames: ['drums', 'BASS'] } });
    expect(result.message).toMatch(/^Exported 2 tracks \(\d+(\.\d)? (B|KB), audio embedded\)$/);
    const [drums, bass] = result.payload.project.tracks as [Track, Track];
    const clip = (track: Track, i: number) => track.clips[i] as unknown as Record<string, unknown>;
    expect(clip(drums, 0).audioData).toBe(`data:audio/wav;base64,${Buffer.from('RIFF-tone').toString('base64')}`);
    expect(clip(bass, 0)).not.toHaveProperty('audioData');
    expect(clip(bass, 1)).not.toHaveProperty('audioData');
    expect(clip(bass, 1).audioUrl).toBe(WAV_DATA);
  });

  it('fetches stored audio through its signed address and writes stored addresses in their public form', async () => {
    const stored = `${base}/storage/v1/object/public/sounds/user-1/tone.wav`;
    const signedElsewhere = `${base}/storage/v1/object/sign/sounds/user-1/b.wav?token=secret`;
    const asked: string[][] = [];
    const signer = {
      sign: async (urls: readonly string[]) => {
        asked.push([...urls]);
        return new Map(urls.map((url) => [url, url === stored ? `${base}/tone.wav` : url]));
      },
    };
    const source = {
      ...createDefaultProject(),
      id: 'studio-project-1',
      tracks: [
        createTrack({
          name: 'A',
          clips: [createClip({ audioUrl: stored }), createClip({ audioUrl: signedElsewhere })],
        }),
      ],
    };
    const plain = await exportProjectJSON(source, {}, signer);
    expect(asked).toEqual([]);
    expect(plain.payload.project.tracks[0]?.clips.map((c) => c.audioUrl)).toEqual([
      stored,
      `${base}/storage/v1/object/public/sounds/user-1/b.wav`,
    ]);
    const embedded = await exportProjectJSON(source, { embedAudio: true }, signer);
    expect(asked).toEqual([[stored, signedElsewhere]]);
    const clip = embedded.payload.project.tracks[0]?.clips[0] as unknown as Record<string, unknown>;
    expect(clip).toMatchObject({
      audioUrl: stored,
      audioData: `data:audio/wav;base64,${Buffer.from('RIFF-tone').toString('base64')}`,
    });
  });

  it('round-trips through an import: the same arrangement, the audio back inline without a user', async () => {
    const source = sample();
    const { text } = await exportProjectJSON(source, { embedAudio: true });
    open({}, row('row-9', 2));
    const result = await importProjectJSON(text, 'replace', recordingContext(null).context);
    expect(result).toMatchObject({ ok: true, message: 'Replaced project — 3 tracks' });
    const p = project();
    expect(p.tracks.map((t) => t.id)).toEqual(source.tracks.map((t) => t.id));
    expect(p.tracks.map((t) => t.clips.map((c) => c.name))).toEqual([['Tone'], ['Gone', 'Inline'], []]);
    expect(p.tracks[0]?.clips[0]?.audioUrl).toBe(
      `data:audio/wav;base64,${Buffer.from('RIFF-tone').toString('base64')}`,
    );
    expect(p.tracks[1]?.clips[0]?.audioUrl).toBe(`${base}/missing.wav`);
    expect(p).toMatchObject({ name: 'Song' });
    expect(projectId()).toBe('row-9');
    expect(storedRow()?.version).toBe(2);
  });
});
