import { describe, expect, it } from 'vitest';
import { applyOutcome, isRefusal } from '../edit/outcome';
import { createClip, projectWith } from '../../tests/support/testProject';
import type { Project } from '../model/types';
import { readCollaborationEvent, type CollaborationEvent } from './events';
import { remoteEdit } from './remoteEdits';

const external = {
  uid: 'clap:/home/a/fx.clap:com.fx',
  format: 'clap' as const,
  path: '/home/a/fx.clap',
  pluginId: 'com.fx',
  name: 'FX',
};

function project(): Project {
  return projectWith([
    {
      id: 't1',
      name: 'Drums',
      volume: 0.8,
      clips: [createClip({ id: 'c1', startTime: 2, duration: 4 })],
      effects: [{ id: 'e1', name: 'FX', type: 'external', enabled: true, parameters: { '3': 0.5 }, external }],
    },
  ]);
}

/** Events arrive as payloads: read them as the session does. */
function received(type: string, data: Record<string, unknown>): CollaborationEvent {
  const read = readCollaborationEvent({ type, data, userId: 'peer', timestamp: 1 });
  if ('ignored' in read) throw new Error(read.ignored);
  return read.event;
}

function apply(type: string, data: Record<string, unknown>) {
  const before = project();
  const outcome = remoteEdit(before, received(type, data));
  return { before, outcome, after: applyOutcome(before, outcome) };
}

describe('applying a collaborator’s change', () => {
  it('updates only the shareable track fields, labelled as the collaborator’s', () => {
    const { before, outcome, after } = apply('track-update', {
      trackId: 't1',
      updates: {
        name: 'Kit',
        muted: true,
        volume: 1.2,
        clips: [],
        effects: [{ id: 'e1', external: { ...external, path: '/tmp/other.clap' } }],
        sendRouting: [{ targetTrackId: 'x', amount: 1, preFader: false }],
        id: 'renamed',
      },
    });
    expect(outcome).toMatchObject({ description: 'Collaborator: track update' });
    expect(after.tracks[0]).toEqual({ ...before.tracks[0], name: 'Kit', muted: true, volume: 1.2 });
    expect(after.tracks[0]?.effects[0]?.external?.path).toBe('/home/a/fx.clap');
  });

  it.each([
    [
      'a move clamped at 0',
      'clip-move',
      { newStartTime: -3 },
      'Collaborator: move clip',
      { startTime: 0, duration: 4 },
    ],
    ['a move', 'clip-move', { newStartTime: 7.5 }, 'Collaborator: move clip', { startTime: 7.5, duration: 4 }],
    ['a resize', 'clip-resize', { newDuration: 1.5 }, 'Collaborator: resize clip', { startTime: 2, duration: 1.5 }],
  ])('applies %s', (_, type, fields, description, expected) => {
    const { outcome, after } = apply(type, { trackId: 't1', clipId: 'c1', ...fields });
    expect(outcome).toMatchObject({ description });
    expect(after.tracks[0]?.clips[0]).toMatchObject(expected);
  });

  it('writes an effect parameter into the insert’s parameters and nothing else', () => {
    const { before, outcome, after } = apply('effect-change', {
      trackId: 't1',
      effectId: 'e1',
      parameter: '3',
      value: 0.9,
    });
    expect(outcome).toMatchObject({ description: 'Collaborator: effect param' });
    expect(after.tracks[0]?.effects[0]).toEqual({ ...before.tracks[0]?.effects[0], parameters: { '3': 0.9 } });
  });

  it.each([
    ['an unknown track', 'track-update', { trackId: 'nope', updates: { muted: true } }],
    ['an unknown clip', 'clip-move', { trackId: 't1', clipId: 'nope', newStartTime: 1 }],
    ['an unknown insert', 'effect-change', { trackId: 't1', effectId: 'nope', parameter: 'mix', value: 1 }],
    ['a lock', 'track-lock', { trackId: 't1' }],
  ])('does nothing for %s', (_, type, data) => {
    const { outcome } = apply(type, data);
    expect(isRefusal(outcome) && outcome.refused).toBeNull();
  });
});
