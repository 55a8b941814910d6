import { describe, expect, it } from 'vitest';
import { addFxBus } from './fxBus';
import { applyOutcome, isRefusal } from './outcome';
import { projectWith } from '../../tests/support/testProject';

const project = projectWith([
  { id: 'track-a', name: 'Kick' },
  { id: 'track-m', type: 'midi', name: 'Keys', sendRouting: [{ targetTrackId: 'old', amount: 0.1, preFader: true }] },
  { id: 'bus-x', type: 'bus', name: 'Bus 1' },
]);

describe('addFxBus', () => {
  it('refuses an unknown preset', () => {
    expect(addFxBus(project, 'toString')).toEqual({ refused: 'Unknown FX bus "toString"' });
  });

  it('builds a send bus: every audio and MIDI track sends to it, inserts fully wet', () => {
    const outcome = addFxBus(project, 'reverb-send');
    if (isRefusal(outcome)) throw new Error('refused');
    expect(outcome.description).toBe('Add Reverb Send');
    expect(outcome.notice?.title).toBe('Reverb Send: 2 tracks sending to "Reverb 2"');
    const next = applyOutcome(project, outcome);
    const bus = next.tracks[3];
    expect(bus).toMatchObject({ type: 'bus', name: 'Reverb 2', color: '#38bdf8', busInputIds: [] });
    expect(bus?.effects[0]).toMatchObject({
      type: 'reverb',
      name: 'Reverb',
      enabled: true,
      parameters: { wet: 1, dry: 0, size: 0.7 },
    });
    expect(bus?.effects[0]?.id).toMatch(/^effect-/);
    expect(next.tracks[0]?.sendRouting).toEqual([{ targetTrackId: bus?.id, amount: 0.35, preFader: false }]);
    expect(next.tracks[1]?.sendRouting).toEqual([
      { targetTrackId: 'old', amount: 0.1, preFader: true },
      { targetTrackId: bus?.id, amount: 0.35, preFader: false },
    ]);
    expect(next.tracks[2]?.sendRouting).toBeUndefined();
  });

  it('makes the saturation of a summing bus keep its blend, and routes only the chosen tracks', () => {
    const outcome = addFxBus(project, 'drum-bus', ['track-a', 'track-a', 'bus-x', 'missing']);
    if (isRefusal(outcome)) throw new Error('refused');
    expect(outcome.notice?.title).toBe('Drum Glue Bus: 1 track routed into "Drum Bus 2"');
    const next = applyOutcome(project, outcome);
    const bus = next.tracks[3];
    expect(bus?.busInputIds).toEqual(['track-a']);
    expect(bus?.effects.map((e) => [e.type, e.name])).toEqual([
      ['glue-compressor', 'Glue'],
      ['saturation', 'Drive'],
    ]);
    expect(bus?.effects[1]?.parameters.mix).toBe(0.5);
    expect(next.tracks[0]?.groupId).toBe(bus?.id);
    expect(next.tracks[1]?.groupId).toBeUndefined();
  });

  it('a summing bus without chosen tracks routes nothing and says how to route', () => {
    const bare = projectWith([{ id: 'track-a' }]);
    const outcome = addFxBus(bare, 'drum-bus');
    if (isRefusal(outcome)) throw new Error('refused');
    expect(outcome.notice?.title).toBe('Added "Drum Bus" — route tracks to it from the mixer\'s sends');
    expect(applyOutcome(bare, outcome).tracks[0]?.groupId).toBeUndefined();
  });

  it('sends chosen tracks post-fader to a delay throw whose insert is fully wet and synced to the project tempo', () => {
    const once = applyOutcome(project, addFxBus(project, 'delay-throw', ['track-a']));
    const busId = once.tracks[3]?.id as string;
    expect(once.tracks[0]?.sendRouting).toEqual([{ targetTrackId: busId, amount: 0.3, preFader: false }]);
    expect(once.tracks[1]?.sendRouting).toHaveLength(1);
    expect(once.tracks[3]?.effects[0]?.parameters).toEqual({
      time: 0.375,
      feedback: 0.4,
      wet: 1,
      dry: 0,
      pingPong: 1,
      syncBpm: project.bpm,
    });
    expect(project.bpm).not.toBe(1);
  });
});
