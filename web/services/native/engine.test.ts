import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  buildTrackMaps,
  createEngineClient,
  engineGain,
  ENGINE_UNAVAILABLE_TEXT,
  readMidiSources,
  readSnapshot,
} from './engine';

interface FakeEngine {
  available: unknown;
  calls: [string, unknown][];
  publish: (snapshot: unknown) => void;
  subscriptions: number;
}

function installEngine(replies: Record<string, unknown> = {}, available: unknown = true): FakeEngine {
  let listener: ((snapshot: unknown) => void) | undefined;
  const fake: FakeEngine & Record<string, unknown> = {
    available,
    calls: [],
    subscriptions: 0,
    publish: (snapshot) => listener?.(snapshot),
    async call(name: string, args?: unknown) {
      fake.calls.push([name, args]);
      const reply = replies[name];
      if (reply instanceof Error) throw reply;
      return reply;
    },
    subscribe(next: (snapshot: unknown) => void) {
      fake.subscriptions += 1;
      listener = next;
      return () => (listener = undefined);
    },
  };
  vi.stubGlobal('quorvaleNative', fake);
  return fake;
}

afterEach(() => vi.unstubAllGlobals());

describe('engineGain', () => {
  it.each([
    [0, 1],
    [-6, 0.501187],
    [-143.9, 10 ** (-143.9 / 20)],
    [-144, 0],
    [-200, 0],
    [-Infinity, 0], // a fader at −∞ dB is silence, not the full volume a non-finite value gives
    [NaN, 1],
    [Infinity, 1],
  ])('%s dB is sent as %s', (db, gain) => {
    expect(engineGain(db)).toBeCloseTo(gain, 6);
  });
});

describe('buildTrackMaps', () => {
  const project = ['track-a', 'track-b', 'track-c'];

  it('pairs by position when the engine uses its own ids and answers for every track', () => {
    const maps = buildTrackMaps(project, [
      { id: 10, index: 0 },
      { id: 11, index: 1 },
      { id: 12, index: 2 },
    ]);
    expect([...maps.index]).toEqual([
      ['track-a', 0],
      ['track-b', 1],
      ['track-c', 2],
    ]);
    expect(maps.id.get('track-c')).toBe('12');
  });

  // A reply that skips or garbles a track must not shift every later track by one, or a fader
  // would move a different track in the engine.
  it.each([
    [
      'a skipped track',
      [
        { id: 10, index: 0 },
        { id: 12, index: 1 },
      ],
    ],
    ['a malformed entry', [{ id: 10, index: 0 }, { index: 'one' }, { id: 12, index: 2 }]],
    [
      'an extra track',
      [
        { id: 1, index: 0 },
        { id: 2, index: 1 },
        { id: 3, index: 2 },
        { id: 4, index: 3 },
      ],
    ],
    ['a non-list', { 0: { id: 1, index: 0 } }],
  ])('maps nothing by position with %s', (_, reply) => {
    expect(buildTrackMaps(project, reply).index.size).toBe(0);
  });

  it('pairs by id when the engine answers with project ids, leaving skipped tracks unmapped', () => {
    const maps = buildTrackMaps(project, [
      { id: 'track-c', index: 0 },
      { id: 'track-a', index: 1 },
      { id: 'stray', index: 2 },
    ]);
    expect([...maps.index]).toEqual([
      ['track-c', 0],
      ['track-a', 1],
    ]);
    expect(maps.index.has('track-b')).toBe(false);
  });
});

describe('snapshot and MIDI readers', () => {
  it('fills every missing or broken field with its default', () => {
    expect(readSnapshot({ playheadSeconds: 'x', master: [0.5], meters: [[0.1, 0.2], 'x'], record: null })).toEqual({
      playheadSeconds: 0,
      isPlaying: false,
      master: [0.5, 0],
      meters: [
        [0.1, 0.2],
        [0, 0],
      ],
      droppedCommands: 0,
      inputPeaks: [],
      record: { active: false, writtenFrames: 0, droppedFrames: 0 },
      inputDrift: { droppedFrames: 0, correctedFrames: 0 },
    });
  });

  it('normalises MIDI sources', () => {
    expect(
      readMidiSources({
        running: 1,
        thru: null,
        error: 42,
        selectedSourceId: 7,
        sources: [{ id: 3, name: '', manufacturer: 'Acme' }, {}],
      }),
    ).toEqual({
      running: false,
      thru: true,
      selectedSourceId: '7',
      selectedSourceMissing: false,
      sources: [
        { id: '3', name: 'MIDI Device', manufacturer: 'Acme' },
        { id: '', name: 'MIDI Device', manufacturer: '' },
      ],
    });
    expect(readMidiSources({ thru: false, error: 'no driver' })).toMatchObject({ thru: false, error: 'no driver' });
  });
});

describe('engine client', () => {
  const tracks = [{ id: 'track-a' }, { id: 'track-b' }];

  it('is unavailable unless `available` is exactly true, and then skips plain commands', async () => {
    const fake = installEngine({}, 'yes');
    const client = createEngineClient();
    expect(client.isAvailable()).toBe(false);
    await client.play(3);
    client.setTrackVolume('track-a', 0);
    expect(fake.calls).toEqual([]);
    await expect(client.inputOpen('', 2)).rejects.toThrow(ENGINE_UNAVAILABLE_TEXT);
    await expect(client.recordStart(0)).rejects.toThrow(ENGINE_UNAVAILABLE_TEXT);
    await expect(client.calibrate()).rejects.toThrow(ENGINE_UNAVAILABLE_TEXT);
  });

  it('loads the project and sends controls only to mapped tracks, by engine index', async () => {
    const fake = installEngine({
      loadProjectJSON: {
        tracks: [
          { id: 'e1', index: 4 },
          { id: 'e2', index: 7 },
        ],
        warnings: ['w', 3],
      },
    });
    const client = createEngineClient();
    const reply = await client.loadProject({ bpm: 90, tracks });
    expect(reply?.warnings).toEqual(['w']);
    const [name, args] = fake.calls[0] ?? [];
    expect(name).toBe('loadProjectJSON');
    expect(JSON.parse((args as { json: string }).json)).toEqual({
      schema: 'quorvale-project',
      version: 1,
      project: { bpm: 90, masterVolume: 1, tracks },
    });

    client.setTrackVolume('track-b', -Infinity);
    client.setTrackPan('track-a', -0.5);
    client.setTrackMuted('track-b', true);
    client.setTrackSoloed('unknown', true);
    expect(fake.calls.slice(1)).toEqual([
      ['setTrackVolume', { trackId: '7', value: 0 }],
      ['setTrackPan', { trackId: '4', value: -0.5 }],
      ['setTrackMuted', { trackId: '7', value: true }],
    ]);
  });

  it('replaces the maps on every load', async () => {
    const fake = installEngine({
      loadProjectJSON: {
        tracks: [
          { id: 'e1', index: 4 },
          { id: 'e2', index: 7 },
        ],
      },
    });
    const client = createEngineClient();
    await client.loadProject({ bpm: 120, tracks });
    await client.loadProject({ bpm: 120, tracks: [{ id: 'track-z' }] }); // count mismatch: maps nothing
    client.setTrackVolume('track-a', 0);
    expect(fake.calls.map(([name]) => name)).toEqual(['loadProjectJSON', 'loadProjectJSON']);
  });

  it('seeks before playing from a position, and routes inputs by engine id', async () => {
    const fake = installEngine({
      loadProjectJSON: {
        tracks: [
          { id: 'e1', index: 0 },
          { id: 'e2', index: 1 },
        ],
      },
      inputOpen: { channels: 2 },
    });
    const client = createEngineClient();
    await client.loadProject({ bpm: 120, tracks });
    await client.play(2.5);
    await client.play(0);
    expect(await client.inputOpen('', 0)).toBe(2);
    await client.inputSetRoute(1, 'track-b');
    await client.inputSetRoute(0, undefined);
    expect(fake.calls.slice(1)).toEqual([
      ['seek', { seconds: 2.5 }],
      ['play', undefined],
      ['play', undefined],
      ['inputOpen', { device: '', channels: 1, bufferFrames: 256 }],
      ['inputSetRoute', { channel: 1, trackId: 'e2' }],
      ['inputSetRoute', { channel: 0 }],
    ]);
  });

  it('subscribes once and reads meters from its own snapshot copy', async () => {
    const fake = installEngine({
      loadProjectJSON: {
        tracks: [
          { id: 'e1', index: 1 },
          { id: 'e2', index: 0 },
        ],
      },
    });
    const client = createEngineClient();
    await client.loadProject({ bpm: 120, tracks });
    fake.publish({
      isPlaying: true,
      playheadSeconds: 1.5,
      meters: [
        [0.9, 0.8],
        [0.3, 0.2],
      ],
    });
    client.snapshot();
    expect(fake.subscriptions).toBe(1);
    expect(client.snapshot()).toMatchObject({ isPlaying: true, playheadSeconds: 1.5 });
    expect(client.meter('track-a')).toEqual([0.3, 0.2]);
    expect(client.meter('track-b')).toEqual([0.9, 0.8]);
    expect(client.meter('nowhere')).toEqual([0, 0]);
  });

  it('a failing MIDI source query reads as not running', async () => {
    installEngine({ midiSources: new Error('driver gone') });
    expect(await createEngineClient().midiSources()).toEqual({
      running: false,
      thru: true,
      selectedSourceId: '',
      selectedSourceMissing: false,
      sources: [],
    });
  });

  it('calibrates with the values the engine used and waits for the impulses to sound', async () => {
    vi.useFakeTimers();
    try {
      const fake = installEngine({
        calibrateStart: { impulses: 2, spacingSeconds: 0.25 },
        calibrateFinish: { ok: true, roundTripMs: 12.5, hardwareMs: 3, spreadMs: 0.2, found: 2, played: 2 },
      });
      const result = createEngineClient().calibrate();
      await vi.advanceTimersByTimeAsync(1699);
      expect(fake.calls.map(([name]) => name)).toEqual(['calibrateStart']);
      await vi.advanceTimersByTimeAsync(1);
      expect(await result).toEqual({ ok: true, roundTripMs: 12.5, hardwareMs: 3, spreadMs: 0.2, found: 2, played: 2 });
    } finally {
      vi.useRealTimers();
    }
  });
});
