import { describe, expect, it } from 'vitest';
import { MASTER, planMix, routeRefusal, trackLatencySamples, type StripPlan } from './routingPlan.ts';
import type { MixerTrack } from './types.ts';

function track(id: string, fields: Partial<MixerTrack> = {}): MixerTrack {
  return { id, name: id, type: 'audio', volume: 1, pan: 0, muted: false, solo: false, effects: [], ...fields };
}
const bus = (id: string, fields: Partial<MixerTrack> = {}) => track(id, { type: 'bus', ...fields });

function strips(tracks: MixerTrack[]): Record<string, StripPlan> {
  return Object.fromEntries(planMix(tracks).strips.map((s) => [s.id, s]));
}

const latency = (samples: number, fields: Record<string, unknown> = {}) => ({
  id: `fx-${samples}`,
  type: 'eq',
  enabled: true,
  parameters: {},
  latencySamples: samples,
  ...fields,
});

describe('outputs', () => {
  it('follow groupId, else parentFolderId, else a bus listing the track, else the master', () => {
    const plan = strips([
      track('a', { groupId: 'drums' }),
      track('b', { parentFolderId: 'folder' }),
      track('c'),
      track('d', { groupId: 'vca' }),
      bus('drums', { busInputIds: ['c'] }),
      track('folder', { type: 'folder' }),
      track('vca', { type: 'vca' }),
    ]);
    expect([plan.a!.output, plan.b!.output, plan.c!.output, plan.d!.output]).toEqual([
      'drums',
      'folder',
      'drums',
      MASTER,
    ]);
  });

  it('A→B then B→A: the second route is refused with the loop text', () => {
    const tracks = [bus('A', { groupId: 'B' }), bus('B')];
    expect(routeRefusal(tracks, 'A', 'B')).toBeNull();
    expect(routeRefusal(tracks, 'B', 'A')).toBe('"B" can\'t be routed to "A": "A" already feeds "B".');
    expect(routeRefusal(tracks, 'B', 'B')).toBe('"B" can\'t be routed to itself.');
    expect(routeRefusal(tracks, 'B', 'gone')).toBe('That track no longer exists.');
  });

  it('a stored loop plays: the route that closes it goes to the master, with a logged repair', () => {
    const plan = planMix([bus('A', { groupId: 'B' }), bus('B', { groupId: 'A' })]);
    const byId = Object.fromEntries(plan.strips.map((s) => [s.id, s]));
    expect(byId.A!.output).toBe('B');
    expect(byId.B!.output).toBe(MASTER);
    expect(plan.repairs).toEqual(['Routing of "B" into "A" closed a loop; it plays to the master.']);
    expect(plan.strips.map((s) => s.id)).toEqual(['A', 'B']);
  });

  it('orders each bus after everything that feeds it, sends included', () => {
    const plan = planMix([
      bus('verb', { groupId: 'mixbus' }),
      bus('mixbus'),
      track('vox', { sendRouting: [{ targetTrackId: 'verb', amount: 0.3, preFader: false }], groupId: 'mixbus' }),
    ]);
    expect(plan.strips.map((s) => s.id)).toEqual(['vox', 'verb', 'mixbus']);
  });
});

describe('sends', () => {
  it('keep pre/post, clamp to 0..1 and drop sends to deleted buses or that close loops, logging each', () => {
    const plan = planMix([
      track('a', {
        sendRouting: [
          { targetTrackId: 'fx', amount: 2.5, preFader: true },
          { targetTrackId: 'deleted', amount: 0.5, preFader: false },
          { targetTrackId: 'fx2', amount: Number.NaN, preFader: false },
        ],
      }),
      bus('fx', { sendRouting: [{ targetTrackId: 'fx2', amount: 0.5, preFader: false }] }),
      bus('fx2', { sendRouting: [{ targetTrackId: 'fx', amount: 0.5, preFader: false }] }),
    ]);
    const byId = Object.fromEntries(plan.strips.map((s) => [s.id, s]));
    expect(byId.a!.sends).toEqual([
      { targetTrackId: 'fx', amount: 1, preFader: true },
      { targetTrackId: 'fx2', amount: 0, preFader: false },
    ]);
    expect(byId.fx2!.sends).toEqual([]);
    expect(plan.repairs).toEqual([
      'A send level of "a" was 2.5; it plays at 1.',
      'A send of "a" names no bus; it was removed.',
      'A send level of "a" was NaN; it plays at 0.',
      'A send of "fx2" to "fx" closed a loop; it was removed.',
    ]);
  });
});

describe('mute, solo and VCA', () => {
  it.each([
    ['nothing soloed: all but the muted', [track('a'), track('b', { muted: true })], { a: true, b: false }],
    [
      'solo and mute together: mute wins',
      [track('a', { solo: true, muted: true }), track('b')],
      { a: false, b: false },
    ],
    [
      "solo of a bus-fed track keeps its bus (and the bus's own bus) audible",
      [
        track('a', { solo: true, groupId: 'sub' }),
        track('b', { groupId: 'sub' }),
        bus('sub', { groupId: 'top' }),
        bus('top'),
      ],
      { a: true, b: false, sub: true, top: true },
    ],
    [
      'solo of a track that sends to a bus keeps the bus',
      [
        track('a', { solo: true, sendRouting: [{ targetTrackId: 'fx', amount: 0.3, preFader: false }] }),
        track('b'),
        bus('fx'),
      ],
      { a: true, b: false, fx: true },
    ],
    [
      'solo of a bus keeps what feeds it',
      [track('a', { groupId: 'sub' }), track('b'), bus('sub', { solo: true })],
      { a: true, b: false, sub: true },
    ],
    [
      'a muted VCA mutes its members; a soloed one solos them',
      [track('a', { vcaGroupId: 'v' }), track('b'), track('v', { type: 'vca', muted: true })],
      { a: false, b: true },
    ],
  ] as const)('%s', (_, tracks, audible) => {
    const plan = strips([...tracks]);
    for (const [id, heard] of Object.entries(audible)) expect([id, plan[id]!.audible]).toEqual([id, heard]);
  });

  it('a VCA move scales its members: gain = member volume × VCA volume', () => {
    const plan = strips([
      track('a', { volume: 0.8, vcaGroupId: 'v' }),
      track('b', { volume: 0.8 }),
      track('v', { type: 'vca', volume: 0.5 }),
    ]);
    expect(plan.a!.gain).toBeCloseTo(0.4, 12);
    expect(plan.b!.gain).toBeCloseTo(0.8, 12);
  });

  it('non-finite stored levels play at safe values and are logged; nothing NaN reaches a strip', () => {
    const plan = planMix([
      track('a', {
        volume: Number.NaN,
        pan: Number.POSITIVE_INFINITY,
        trim: Number.NaN,
        eq: { low: Number.NaN, high: 40 },
      }),
    ]);
    const [a] = plan.strips;
    expect(a).toMatchObject({ gain: 0, pan: 0, trimDb: 0, eq: { low: 0, mid: 0, high: 12 } });
    expect(plan.repairs).toEqual([
      'The volume of "a" was NaN; it plays at 0.',
      'The pan of "a" was Infinity; it plays at 0.',
    ]);
  });
});

describe('delay compensation', () => {
  it('latencies 512 and 256 on one track delay the others by 768 samples', () => {
    const plan = strips([track('late', { effects: [latency(512), latency(256)] }), track('dry'), bus('b')]);
    expect(plan.late).toMatchObject({ latencySamples: 768, delaySamples: 0 });
    expect(plan.dry!.delaySamples).toBe(768);
    expect(plan.b!.delaySamples).toBe(768);
  });

  it.each([
    ['bypassed inserts', [latency(512, { enabled: false })], undefined, 0],
    ['non-finite or negative latency', [latency(Number.NaN), latency(-5)], undefined, 0],
    ['one insert beyond the cap', [latency(99999)], undefined, 16383],
    ['a hardware insert', [latency(100)], { enabled: true, latencySamples: 28 }, 128],
    ['a disabled hardware insert', [], { enabled: false, latencySamples: 28 }, 0],
    [
      'a native plug-in, which passes unchanged live',
      [
        latency(300, {
          type: 'external',
          external: { uid: 'u', format: 'clap', path: '/p', pluginId: 'x', name: 'X' },
        }),
      ],
      undefined,
      0,
    ],
  ] as const)('counts %s', (_, effects, hardwareInsert, expected) => {
    expect(trackLatencySamples({ effects: [...effects], hardwareInsert })).toBe(expected);
  });
});
