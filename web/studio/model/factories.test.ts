import { describe, expect, it } from 'vitest';
import { CLIP_NUMBERS, TRACK_NUMBERS, TRACK_PALETTE, paletteColor } from './defaults';
import { createClip, createDefaultProject, createTrack, createUnsavedProjectId, isUnsavedProjectId } from './factories';

describe('createDefaultProject', () => {
  it('has the documented defaults, and an unsaved project goes by an unsaved-project id', () => {
    const project = createDefaultProject();
    expect(createUnsavedProjectId()).toMatch(
      /^studio-project-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/,
    );
    expect(project).not.toHaveProperty('id');
    expect(isUnsavedProjectId(createUnsavedProjectId())).toBe(true);
    expect(isUnsavedProjectId('0b7f3c1e-5d2a-4c8e-9f10-1a2b3c4d5e6f')).toBe(false);
    expect(project).toMatchObject({
      name: 'Untitled Project',
      bpm: 120,
      timeSignature: [4, 4],
      length: 240,
      masterVolume: 0.8,
      masterEffects: [],
      tracks: [],
      loopRegion: null,
    });
  });
});

describe('createTrack', () => {
  it.each([
    ['volume', undefined, TRACK_NUMBERS.volume.fallback],
    ['volume', 'loud', 0.8],
    ['volume', NaN, 0.8],
    ['volume', -1, 0],
    ['volume', 9, 4],
    ['volume', 1.5, 1.5],
    ['pan', undefined, 0],
    ['pan', Infinity, 0],
    ['pan', -3, -1],
    ['pan', 2, 1],
    ['pan', -0.25, -0.25],
  ])('%s %s becomes %s', (field, value, expected) => {
    expect(createTrack({ [field]: value })[field as 'volume' | 'pan']).toBe(expected);
  });

  it('gives audio tracks Volume and Pan lanes and other kinds none', () => {
    const audio = createTrack();
    expect(audio.type).toBe('audio');
    expect(audio.id).toMatch(/^track-/);
    expect(audio.automationLanes.map((l) => [l.parameter, l.min, l.max, l.color, l.visible])).toEqual([
      ['volume', 0, 1, '#3b82f6', true],
      ['pan', -1, 1, '#f59e0b', false],
    ]);
    for (const type of ['midi', 'bus', 'vca', 'folder'] as const)
      expect(createTrack({ type }).automationLanes).toEqual([]);
  });

  it('adds busInputIds only to bus tracks, with a "bus" id', () => {
    const bus = createTrack({ type: 'bus' });
    expect(bus.busInputIds).toEqual([]);
    expect(bus.id).toMatch(/^bus-/);
    expect('busInputIds' in createTrack({ type: 'audio', busInputIds: ['x'] })).toBe(false);
  });

  it('treats fields given as undefined as missing', () => {
    const track = createTrack({
      name: undefined,
      color: undefined,
      muted: undefined,
      automationLanes: undefined,
      groupId: undefined,
    });
    expect(track).toMatchObject({ name: 'Track', color: '#60A5FA', muted: false });
    expect(track.automationLanes).toHaveLength(2);
    expect('groupId' in track).toBe(false);
    expect(createClip({ locked: undefined, offset: undefined })).toMatchObject({ locked: false });
    expect('offset' in createClip({ offset: undefined })).toBe(false);
  });

  it('copies optional fields only when given', () => {
    const plain = createTrack();
    for (const field of [
      'groupId',
      'sendRouting',
      'inputMonitoring',
      'timebase',
      'trim',
      'stereoWidth',
      'linkedTrackId',
      'instrument',
    ]) {
      expect(field in plain).toBe(false);
    }
    expect(createTrack({ groupId: 'bus-1', instrument: 'piano', trim: -3 })).toMatchObject({
      groupId: 'bus-1',
      instrument: 'piano',
      trim: -3,
    });
  });
});

describe('createClip', () => {
  const fields = Object.keys(CLIP_NUMBERS) as (keyof typeof CLIP_NUMBERS)[];
  it.each(
    fields.flatMap((field) => {
      const { fallback, min, max } = CLIP_NUMBERS[field];
      return [
        [field, undefined, fallback],
        [field, 'x', fallback],
        [field, NaN, fallback],
        [field, min - 1, min],
        [field, max + 1, max],
        [field, (min + Math.min(max, 10)) / 2, (min + Math.min(max, 10)) / 2],
      ] as [string, unknown, number][];
    }),
  )('%s %s becomes %s', (field, value, expected) => {
    expect(createClip({ [field]: value })[field as keyof typeof CLIP_NUMBERS]).toBe(expected);
  });

  it('defaults name, colour and flags and keeps every other given field', () => {
    const clip = createClip({ audioUrl: 'a.wav', pitchShift: 3, generated: { kind: 'stem', prompt: 'p' } });
    expect(clip).toMatchObject({
      name: 'Clip',
      color: '#60A5FA',
      muted: false,
      locked: false,
      loopEnabled: false,
      audioUrl: 'a.wav',
      pitchShift: 3,
    });
    expect(clip.generated).toEqual({ kind: 'stem', prompt: 'p' });
    expect(clip.id).toMatch(/^clip-/);
  });
});

describe('paletteColor', () => {
  it.each([
    [0, '#60A5FA'],
    [17, '#FACC15'],
    [18, '#60A5FA'],
    [20, '#34D399'],
    [NaN, '#60A5FA'],
    [Infinity, '#60A5FA'],
  ])('index %s is %s', (index, colour) => {
    expect(paletteColor(index)).toBe(colour);
  });

  it('has 18 colours', () => {
    expect(new Set(TRACK_PALETTE).size).toBe(18);
  });
});
