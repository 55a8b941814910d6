import { describe, expect, it } from 'vitest';
import { createDefaultProject, createTrack } from '../model/factories';
import { readStoredRow } from '../model/read';
import { planMix } from '../../audio/mixer/routingPlan';
import { addFxBus } from '../edit/fxBus';
import { setEqBand } from '../edit/mixer';
import { applyOutcome } from '../edit/outcome';
import { projectToRow, readStoredDuration, readStoredMasterVolume, rowToProject } from './storedForm';
import { normaliseStoredTracks, oversizedInlineAudio } from './trackNormaliser';

describe('normaliseStoredTracks', () => {
  it('applies the stored-track rules to the fields every track has', () => {
    const { tracks, warnings } = normaliseStoredTracks([
      { id: 't1', name: 7, type: 'midi', color: '', volume: 9, pan: -3, muted: 1, solo: 'yes', armed: 0 },
      { id: 't2', name: 'Bass', volume: Number.NaN, pan: 'left', effects: {}, clips: 'x', automationLanes: null },
      'not a track',
    ]);
    expect(warnings).toEqual([]);
    expect(tracks).toHaveLength(2);
    expect(tracks[0]).toMatchObject({
      id: 't1',
      name: 'Track',
      type: 'midi',
      color: '#3B82F6',
      volume: 4,
      pan: -1,
      muted: true,
      solo: true,
      armed: false,
    });
    expect(tracks[1]).toMatchObject({
      name: 'Bass',
      type: 'audio',
      volume: 1,
      pan: 0,
      effects: [],
      clips: [],
      automationLanes: [],
    });
  });

  it('keeps the first 32 of 33 tracks and says so', () => {
    const stored = Array.from({ length: 33 }, (_, i) => ({ id: `t${i}`, name: `T${i}` }));
    const { tracks, warnings } = normaliseStoredTracks(stored);
    expect(tracks.map((t) => t.id)).toEqual(stored.slice(0, 32).map((t) => t.id));
    expect(warnings).toEqual(['Project had 33 tracks — trimmed to 32.']);
  });

  it('reads a column that is not a list as no tracks', () => {
    expect(normaliseStoredTracks({ tracks: [] })).toEqual({ tracks: [], warnings: [] });
  });
});

describe('oversizedInlineAudio', () => {
  it('finds inline audio over 100000 characters only', () => {
    const inline = (length: number) => 'data:audio/wav;base64,' + 'A'.repeat(length - 22);
    const { tracks } = normaliseStoredTracks([
      {
        id: 't',
        clips: [
          { id: 'keep', audioUrl: inline(100000) },
          { id: 'big', audioUrl: inline(100001) },
          { id: 'other', audioUrl: 'data:image/png;base64,' + 'A'.repeat(200000) },
        ],
      },
    ]);
    expect(oversizedInlineAudio(tracks).map((c) => [c.clipId, c.url.length])).toEqual([['big', 100001]]);
  });
});

describe('reading stored numbers', () => {
  it.each([
    [undefined, 0.8],
    [0, 0.8],
    [-1, 0.8],
    [Number.NaN, 0.8],
    ['0.5', 0.8],
    [0.5, 0.5],
    [2, 2],
    [4, 4],
    [75, 0.75],
    [100, 1],
    [1000, 10],
  ])('master volume %s → %s before the model clamps it', (stored, gain) => {
    expect(readStoredMasterVolume(stored)).toBe(gain);
  });

  it.each([
    [undefined, 30],
    [0, 30],
    [30000, 30],
    ['95500', 95.5],
    [30, 30],
    [999, 999],
    [1000, 1],
  ])('duration %s → %s s', (stored, seconds) => {
    expect(readStoredDuration(stored)).toBe(seconds);
  });
});

describe('rowToProject', () => {
  it('builds the project from the row and its settings, and the row’s own facts beside it', () => {
    const row = {
      id: 'p',
      name: 'Row',
      bpm: '96',
      key: null,
      description: null,
      duration: 61000,
      version: 7,
      team_id: 'team',
      created_at: '2026-01-01T00:00:00Z',
      updated_at: '2026-01-02T00:00:00Z',
      settings: {
        timeSignature: [3, 4],
        masterVolume: 75,
        markers: [{ id: 'm', time: 2, name: 'A' }],
        tempoChanges: [{ time: 4, bpm: 140 }],
        genre: 'Dub',
        loopRegion: { start: 1, end: 2, enabled: true },
      },
    };
    const project = rowToProject(row, [createTrack({ id: 't' })], null);
    expect(project).toMatchObject({
      name: 'Row',
      bpm: 96,
      length: 61,
      timeSignature: [3, 4],
      masterVolume: 0.75,
      masterEffects: [],
      genre: 'Dub',
      tempoChanges: [{ time: 4, bpm: 140 }],
      loopRegion: null,
    });
    expect(readStoredRow(row.id, row)).toEqual({
      id: 'p',
      version: 7,
      teamId: 'team',
      createdAt: '2026-01-01T00:00:00Z',
      updatedAt: '2026-01-02T00:00:00Z',
    });
    for (const fact of ['id', 'version']) expect(project).not.toHaveProperty(fact);
    expect(project.markers?.[0]).toMatchObject({ name: 'A', time: 2 });
    expect(project).not.toHaveProperty('key');
    expect(project).not.toHaveProperty('description');
    expect(project.tracks.map((t) => t.id)).toEqual(['t']);
  });

  it('a project list row (30 s, master 75) opens at 30 s and 0.75; a missing version reads as 1', () => {
    const row = { id: 'p', name: 'Listed', duration: 30, settings: { masterVolume: 75 } };
    expect(rowToProject(row, [], null)).toMatchObject({ length: 30, masterVolume: 0.75, bpm: 120 });
    expect(readStoredRow(row.id, row).version).toBe(1);
  });

  it('round trip: a project written to a row reads back the same', () => {
    const original = {
      ...createDefaultProject(),
      length: 42.25,
      masterVolume: 1.5,
      key: 'F#m',
      tracks: [createTrack({ id: 't', name: 'Pad', volume: 0.5, pan: 0.25 })],
    };
    const fields = JSON.parse(JSON.stringify(projectToRow(original))) as Record<string, unknown>;
    const { tracks } = normaliseStoredTracks(fields.tracks);
    const back = rowToProject({ ...fields, id: 'p' }, tracks, null);
    expect(back).toEqual(original);
  });

  it('a summing bus keeps its inputs over a save and reload, and strip and master EQ come back', () => {
    let project = {
      ...createDefaultProject(),
      tracks: [createTrack({ id: 'kick', name: 'Kick' }), createTrack({ id: 'snare', name: 'Snare' })],
    };
    project = applyOutcome(project, addFxBus(project, 'drum-bus', ['kick', 'snare']));
    project = applyOutcome(project, setEqBand(project, 'kick', 'low', 3.5));
    project = applyOutcome(project, setEqBand(project, null, 'high', -2));
    const fields = JSON.parse(JSON.stringify(projectToRow(project))) as Record<string, unknown>;
    const back = rowToProject({ ...fields, id: 'p' }, normaliseStoredTracks(fields.tracks).tracks, null);
    expect(back).toEqual(project);
    const bus = back.tracks.find((t) => t.type === 'bus');
    const outputs = Object.fromEntries(planMix(back.tracks).strips.map((s) => [s.id, s.output]));
    expect(outputs).toMatchObject({ kick: bus?.id, snare: bus?.id });
    expect(bus?.id).toBeTruthy();
    expect(back.tracks[0]?.eq).toEqual({ low: 3.5, mid: 0, high: 0 });
    expect(back.masterEq).toEqual({ low: 0, mid: 0, high: -2 });
  });
});
