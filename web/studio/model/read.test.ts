import { describe, expect, it } from 'vitest';
import { readLoopRegion, readProject, readStoredRow } from './read';

describe('readStoredRow', () => {
  it('reads a version from 1 up in whole numbers, the team, and times that default to now', () => {
    expect(readStoredRow('row-1', { version: 'nine', team_id: 'team-1' })).toMatchObject({
      version: 1,
      teamId: 'team-1',
    });
    const fresh = readStoredRow('row-1', null);
    expect(fresh).toMatchObject({ version: 1, teamId: null });
    expect(fresh.createdAt).toBe(fresh.updatedAt);
    expect(
      readStoredRow('row-1', { id: 'other', version: 6.6, team_id: '', created_at: 'c', updated_at: 'u' }),
    ).toEqual({
      id: 'row-1',
      version: 7,
      teamId: null,
      createdAt: 'c',
      updatedAt: 'u',
    });
  });
});

describe('readProject', () => {
  it('opens anything as a usable project with the defaults', () => {
    for (const raw of [null, 42, 'x', [], {}]) {
      const project = readProject(raw);
      expect(project).not.toHaveProperty('id');
      expect(project).toMatchObject({
        name: 'Untitled Project',
        bpm: 120,
        timeSignature: [4, 4],
        length: 240,
        masterVolume: 0.8,
        tracks: [],
        loopRegion: null,
      });
    }
  });

  it.each([
    [
      [5e-324, 4],
      [4, 4],
    ],
    [
      [3, 0.4],
      [4, 4],
    ],
    [
      [6.6, 8.2],
      [7, 8],
    ],
    [
      [1, 1],
      [1, 1],
    ],
  ])('reads the time signature %j as %j: a part that rounds to no beats is not a meter', (stored, read) => {
    expect(readProject({ timeSignature: stored }).timeSignature).toEqual(read);
  });

  it('clamps out-of-range numbers instead of rejecting them and defaults non-finite ones', () => {
    const project = readProject({
      id: 'p1',
      name: '   ',
      bpm: 1000,
      timeSignature: [7, 'eight'],
      length: -5,
      masterVolume: NaN,
      version: 'nine',
      team_id: 'team-1',
      tracks: [
        {
          id: 't1',
          type: 'spaceship',
          volume: 12,
          pan: -7,
          trim: 99,
          stereoWidth: -1,
          clips: [
            {
              id: 'c1',
              startTime: -3,
              duration: 0,
              volume: Infinity,
              fadeIn: -1,
              timeStretch: 9,
              pitchShift: -40,
              offset: -2,
            },
            'not a clip',
          ],
          sendRouting: [{ targetTrackId: 'bus-1', amount: 'lots' }, { amount: 1 }],
          automationLanes: [
            {
              id: 'l1',
              parameter: 'pan',
              points: [
                { time: 2, value: 5 },
                { time: 1, value: -9 },
                { time: NaN, value: 0 },
              ],
            },
          ],
        },
      ],
    });
    expect(project).toMatchObject({
      name: 'Untitled Project',
      bpm: 400,
      timeSignature: [4, 4],
      length: 0,
      masterVolume: 0.8,
    });
    // The row's own facts, its id among them, are read beside the project (readStoredRow), never into it.
    for (const fact of ['id', 'version', 'team_id']) expect(project).not.toHaveProperty(fact);
    const track = project.tracks[0];
    expect(track).toMatchObject({
      id: 't1',
      type: 'audio',
      volume: 4,
      pan: -1,
      trim: 24,
      stereoWidth: 0,
      color: '#60A5FA',
    });
    expect(track?.clips).toHaveLength(1);
    expect(track?.clips[0]).toMatchObject({
      startTime: 0,
      duration: 0.001,
      volume: 1,
      fadeIn: 0,
      timeStretch: 4,
      pitchShift: -24,
      offset: 0,
      color: '#60A5FA',
      name: 'Clip',
    });
    expect(track?.sendRouting).toEqual([{ targetTrackId: 'bus-1', amount: 0, preFader: false }]);
    expect(track?.automationLanes[0]?.points).toEqual([
      { time: 1, value: -1 },
      { time: 2, value: 1 },
    ]);
  });

  it('keeps lists and records owned elsewhere when they have the right kind, and never reads the A/B snapshot', () => {
    const project = readProject({
      tempoSync: { source: 'midi-clock' },
      scenes: [{ id: 'scene-1', name: 'Verse' }],
      cueMixes: 'broken',
      abSnapshot: { tracks: [], masterVolume: 1, masterEffects: [] },
      tempoChanges: [
        { time: 8, bpm: 90 },
        { time: -1, bpm: 90 },
        { time: 2, bpm: 0 },
      ],
      markers: [{ time: 3, type: 'region', endTime: 500 }, { time: -2 }, { time: 9, type: 'region', endTime: 4 }],
    });
    expect(project.tempoSync).toEqual({ source: 'midi-clock' });
    expect(project.scenes).toEqual([{ id: 'scene-1', name: 'Verse' }]);
    expect('cueMixes' in project).toBe(false);
    expect('abSnapshot' in project).toBe(false);
    expect(project.tempoChanges).toEqual([
      { time: 2, bpm: 120 },
      { time: 8, bpm: 90 },
    ]);
    expect(project.markers?.map((m) => [m.name, m.type, m.endTime])).toEqual([
      ['Marker 1', 'region', 240],
      ['Marker 3', 'marker', undefined],
    ]);
  });

  it('drops unusable MIDI notes and clamps the rest', () => {
    const project = readProject({
      tracks: [
        {
          type: 'midi',
          clips: [
            {
              midiNotes: [
                { startTime: 0, duration: 1, pitch: 300, velocity: 0, channel: 20 },
                { startTime: 1, duration: 0 },
                { startTime: 'x', duration: 1 },
              ],
            },
          ],
        },
      ],
    });
    expect(project.tracks[0]?.automationLanes).toEqual([]);
    expect(project.tracks[0]?.clips[0]?.midiNotes).toEqual([
      expect.objectContaining({ pitch: 127, velocity: 1, channel: 15, startTime: 0, duration: 1 }),
    ]);
  });
});

describe('readLoopRegion', () => {
  it.each([
    [
      { start: 1, end: 5, enabled: true },
      { start: 1, end: 5, enabled: true },
    ],
    [
      { start: 1, end: 5, enabled: 'yes' },
      { start: 1, end: 5, enabled: false },
    ],
    [{ start: 5, end: 5 }, null],
    [{ start: -1, end: 5 }, null],
    [{ start: 0, end: Infinity }, null],
    [null, null],
  ])('%j reads as %j', (raw, expected) => {
    expect(readLoopRegion(raw)).toEqual(expected);
  });
});
