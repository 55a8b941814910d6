import { describe, expect, it } from 'vitest';
import { addFxBus } from './fxBus';
import { applyOutcome, isRefusal, type Outcome } from './outcome';
import { fullProject, projectWith } from '../../tests/support/testProject';
import {
  addAudioFileTrack,
  addClipToTrack,
  addGeneratedTrack,
  addKindTrack,
  addTrack,
  deleteTrack,
  duplicateTrack,
  nextTrackName,
  reorderTracks,
  toggleBusInput,
  updateTrack,
} from './tracks';
import type { Project } from '../model/types';

const adders: [string, (p: Project) => Outcome][] = [
  ['addTrack', (p) => addTrack(p)],
  ['addTrack midi', (p) => addTrack(p, 'midi')],
  ['addBusTrack', (p) => addKindTrack(p, 'bus')],
  ['addVcaTrack', (p) => addKindTrack(p, 'vca')],
  ['addFolderTrack', (p) => addKindTrack(p, 'folder')],
  ['duplicateTrack', (p) => duplicateTrack(p, 'track-0')],
  ['addFxBus send', (p) => addFxBus(p, 'reverb-send')],
  ['addFxBus summing', (p) => addFxBus(p, 'drum-bus', ['track-0'])],
  ['addAudioFileTrack', (p) => addAudioFileTrack(p, { name: 'a.wav', audioUrl: 'blob:a', durationSeconds: 1 })],
  ['addGeneratedTrack', (p) => addGeneratedTrack(p, { name: 'take', audioUrl: 'https://b/a.mp3', durationSeconds: 1 })],
];

describe('the 32-track limit', () => {
  it.each(adders)('%s refuses on a project with 32 tracks and adds on one with 31', (_, add) => {
    expect(add(fullProject(32))).toEqual({ refused: 'Maximum of 32 tracks reached' });
    expect(applyOutcome(fullProject(31), add(fullProject(31))).tracks).toHaveLength(32);
  });
});

describe('addAudioFileTrack', () => {
  it.each([
    ['Vocal take 3.final.wav', 'Vocal take 3.final'],
    ['.wav', 'Track 2'],
    ['drums', 'drums'],
  ])('a file named "%s" becomes the track and clip "%s", the whole file from 0', (file, name) => {
    const project = projectWith([{ name: 'Track 1' }]);
    const outcome = addAudioFileTrack(project, { name: file, audioUrl: 'blob:x', durationSeconds: 12.5 });
    expect(isRefusal(outcome) ? null : outcome.description).toBe('Import audio');
    const added = applyOutcome(project, outcome).tracks.at(-1);
    expect(added).toMatchObject({ type: 'audio', name, color: '#F87171' });
    expect(added?.clips).toEqual([
      expect.objectContaining({ name, startTime: 0, duration: 12.5, audioUrl: 'blob:x', color: '#F87171' }),
    ]);
  });
});

describe('adding tracks', () => {
  it.each([
    ['audio', [], 'Track 1', 'Add audio track'],
    ['audio', ['Track 2', 'Track 7', 'Drums'], 'Track 8', 'Add audio track'],
    ['midi', ['Track 3'], 'Track 4', 'Add midi track'],
    ['bus', ['Track 3'], 'Bus 1', 'Add bus track'],
  ] as const)('addTrack(%s) after %j names it "%s"', (type, names, name, description) => {
    const project = projectWith(names.map((n) => ({ name: n })));
    const outcome = addTrack(project, type);
    expect(isRefusal(outcome) ? null : outcome.description).toBe(description);
    const added = applyOutcome(project, outcome).tracks.at(-1);
    expect(added).toMatchObject({ name, type, color: ['#60A5FA', '#F87171', '#34D399', '#FBBF24'][names.length] });
  });

  it('numbers bus, VCA and group names among tracks of that type only', () => {
    const project = projectWith([{ type: 'bus', name: 'Bus 4' }, { type: 'vca', name: 'VCA 1' }, { name: 'Bus 9' }]);
    expect(nextTrackName(project, 'bus')).toBe('Bus 5');
    expect(nextTrackName(project, 'vca')).toBe('VCA 2');
    expect(nextTrackName(project, 'folder')).toBe('Group 1');
  });

  it.each([
    ['bus', 'Bus 2', '#8b5cf6', 'Add bus track'],
    ['vca', 'VCA 1', '#a855f7', 'Add VCA track'],
    ['folder', 'Group 1', '#eab308', 'Add group'],
  ] as const)('the menu adds a %s track named "%s" in %s', (type, name, color, description) => {
    const project = projectWith([{ type: 'bus', name: 'Anything' }]);
    const outcome = addKindTrack(project, type);
    expect(isRefusal(outcome) ? null : outcome.description).toBe(description);
    expect(applyOutcome(project, outcome).tracks.at(-1)).toMatchObject({ type, name, color });
  });
});

describe('duplicateTrack', () => {
  const source = projectWith([
    {
      id: 'track-0',
      name: 'Guitar',
      frozen: true,
      frozenAudioUrl: 'frozen.wav',
      linkedTrackId: 'track-9',
      effects: [{ id: 'fx-eq', name: 'EQ', type: 'eq', enabled: true, parameters: { gain: 3 } }],
      clips: [
        {
          id: 'clip-1',
          name: 'Riff',
          startTime: 0,
          duration: 4,
          color: '#fff',
          volume: 1,
          fadeIn: 0,
          fadeOut: 0,
          muted: false,
          locked: false,
          loopEnabled: false,
        },
      ],
      automationLanes: [
        {
          id: 'lane-1',
          parameter: 'fx-eq:gain',
          label: 'EQ gain',
          points: [{ time: 1, value: 0.5 }],
          enabled: true,
          visible: true,
          color: '#22d3ee',
          min: 0,
          max: 1,
        },
        {
          id: 'lane-2',
          parameter: 'volume',
          label: 'Volume',
          points: [],
          enabled: true,
          visible: true,
          color: '#3b82f6',
          min: 0,
          max: 1,
        },
      ],
    },
  ]);
  const outcome = duplicateTrack(source, 'track-0');
  const copy = applyOutcome(source, outcome).tracks[1];

  it('appends "<name> (copy)" with new ids, unfrozen and unlinked', () => {
    expect(isRefusal(outcome) ? null : outcome.description).toBe('Duplicate Guitar');
    expect(copy).toMatchObject({ name: 'Guitar (copy)', frozen: false });
    expect(copy?.id).not.toBe('track-0');
    expect(copy?.clips[0]?.id).not.toBe('clip-1');
    expect(copy?.effects[0]?.id).not.toBe('fx-eq');
    expect(copy?.automationLanes.map((l) => l.id)).not.toContain('lane-1');
    expect(copy?.automationLanes[0]?.points).toEqual([{ time: 1, value: 0.5 }]);
    expect(copy && 'linkedTrackId' in copy).toBe(false);
    expect(copy && 'frozenAudioUrl' in copy).toBe(false);
  });

  it('fault: lanes that automate an insert follow the copied insert', () => {
    expect(copy?.automationLanes.map((l) => l.parameter)).toEqual([`${copy?.effects[0]?.id}:gain`, 'volume']);
  });
});

describe('deleteTrack', () => {
  it('removes the bus and every reference to it', () => {
    const project = projectWith(
      [
        { id: 'bus-1', type: 'bus', name: 'Drums Bus', busInputIds: ['track-1'] },
        { id: 'bus-2', type: 'bus', busInputIds: ['bus-1', 'track-1'] },
        {
          id: 'track-1',
          groupId: 'bus-1',
          parentFolderId: 'bus-1',
          vcaGroupId: 'bus-1',
          linkedTrackId: 'bus-1',
          sendRouting: [
            { targetTrackId: 'bus-1', amount: 0.5, preFader: false },
            { targetTrackId: 'bus-2', amount: 0.2, preFader: true },
          ],
          effects: [
            {
              id: 'fx-1',
              name: 'Duck',
              type: 'compressor',
              enabled: true,
              parameters: {},
              sidechainSourceTrackId: 'bus-1',
            },
          ],
        },
      ],
      {
        trackGroups: [{ id: 'group-1', name: 'G', color: '#64748b', collapsed: false, trackIds: ['bus-1', 'track-1'] }],
        mixerScenes: [
          {
            id: 'ms-1',
            name: 'S',
            createdAt: '',
            masterVolume: 1,
            trackState: { 'bus-1': { volume: 1, pan: 0, muted: false, solo: false } },
          },
        ],
        cueMixes: [
          {
            id: 'cue-1',
            name: 'C',
            color: '#0ea5e9',
            level: 0.8,
            muted: false,
            sends: { 'bus-1': 1, 'track-1': 0.5 },
            prePost: { 'bus-1': 'pre' },
          },
        ],
      },
    );
    const outcome = deleteTrack(project, 'bus-1');
    expect(isRefusal(outcome) ? null : outcome.description).toBe('Delete Drums Bus');
    const next = applyOutcome(project, outcome);
    expect(next.tracks.map((t) => t.id)).toEqual(['bus-2', 'track-1']);
    expect(next.tracks[0]?.busInputIds).toEqual(['track-1']);
    const track = next.tracks[1];
    for (const field of ['groupId', 'parentFolderId', 'vcaGroupId', 'linkedTrackId'] as const)
      expect(track?.[field]).toBeUndefined();
    expect(track?.sendRouting).toEqual([{ targetTrackId: 'bus-2', amount: 0.2, preFader: true }]);
    expect(track?.effects[0]?.sidechainSourceTrackId).toBeUndefined();
    expect(next.trackGroups?.[0]?.trackIds).toEqual(['track-1']);
    expect(next.mixerScenes?.[0]?.trackState).toEqual({});
    expect(next.cueMixes?.[0]).toMatchObject({ sends: { 'track-1': 0.5 }, prePost: {} });
    // The old tree is untouched, so undo can restore every reference.
    expect(project.tracks[2]?.groupId).toBe('bus-1');
  });
});

describe('reorderTracks', () => {
  const project = fullProject(3);
  it.each([
    [0, 2, ['track-1', 'track-2', 'track-0']],
    [2, 0, ['track-2', 'track-0', 'track-1']],
  ])('moves %s to %s', (from, to, order) => {
    expect(applyOutcome(project, reorderTracks(project, from, to)).tracks.map((t) => t.id)).toEqual(order);
  });
  it.each([
    [1, 1],
    [-1, 0],
    [0, 3],
    [0.5, 1],
  ])('ignores %s → %s', (from, to) => {
    expect(reorderTracks(project, from, to)).toEqual({ refused: null });
  });
});

describe('updateTrack', () => {
  it('merges fields through the track clamps and never changes id or type', () => {
    const project = fullProject(1);
    const next = applyOutcome(
      project,
      updateTrack(project, 'track-0', { volume: 7, pan: -2, name: 'Lead', id: 'x', type: 'bus' }),
    );
    expect(next.tracks[0]).toMatchObject({ id: 'track-0', type: 'audio', volume: 4, pan: -1, name: 'Lead' });
  });
});

describe('toggleBusInput', () => {
  it('adds and removes a source, and ignores non-buses and unknown tracks', () => {
    const project = projectWith([{ id: 'bus-1', type: 'bus' }, { id: 'track-1' }]);
    const once = applyOutcome(project, toggleBusInput(project, 'bus-1', 'track-1'));
    expect(once.tracks[0]?.busInputIds).toEqual(['track-1']);
    expect(applyOutcome(once, toggleBusInput(once, 'bus-1', 'track-1')).tracks[0]?.busInputIds).toEqual([]);
    expect(toggleBusInput(project, 'track-1', 'bus-1')).toEqual({ refused: null });
    expect(toggleBusInput(project, 'bus-1', 'nope')).toEqual({ refused: null });
  });
});

describe('addClipToTrack', () => {
  it.each([
    ['Drums', 'generated:drums:128'],
    ['Sub BASS', 'generated:bass:128'],
    ['Keys', 'generated:tone:128'],
  ])('a placeholder on "%s" is %s', (name, address) => {
    const project = projectWith([{ id: 'track-1', name, color: '#123456' }], { bpm: 128 });
    const clip = applyOutcome(project, addClipToTrack(project, 'track-1', 12)).tracks[0]?.clips[0];
    expect(clip).toMatchObject({ name: 'New Clip', startTime: 12, duration: 8, color: '#123456', audioUrl: address });
  });
});

describe('addGeneratedTrack', () => {
  const generation = { name: 'night drive', audioUrl: 'https://b/a.mp3', durationSeconds: 42.5, bpm: 96 };

  it('an empty project gets a blue audio track with one clip over the whole audio, at its tempo', () => {
    const project = { ...projectWith([]), bpm: 120 };
    const next = applyOutcome(project, addGeneratedTrack(project, generation));
    expect(next.bpm).toBe(96);
    expect(next.tracks).toEqual([expect.objectContaining({ type: 'audio', name: 'night drive', color: '#3B82F6' })]);
    expect(next.tracks[0]?.clips).toEqual([
      expect.objectContaining({
        startTime: 0,
        offset: 0,
        duration: 42.5,
        audioUrl: 'https://b/a.mp3',
        name: 'night drive',
      }),
    ]);
  });

  it.each([
    ['a project with tracks keeps its tempo', projectWith([{ name: 'Track 1' }]), { bpm: 96 }, 'night drive'],
    ['no tempo keeps the project tempo', projectWith([]), { bpm: undefined }, 'night drive'],
    ['a blank name becomes "Generated Audio"', projectWith([]), { name: '  ', bpm: 0 }, 'Generated Audio'],
  ])('%s', (_, project, change, name) => {
    const next = applyOutcome(project, addGeneratedTrack(project, { ...generation, ...change }));
    expect(next.bpm).toBe(project.bpm);
    expect(next.tracks.at(-1)?.name).toBe(name);
  });
});
