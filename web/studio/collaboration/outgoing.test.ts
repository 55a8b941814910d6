import { produce } from 'immer';
import { describe, expect, it } from 'vitest';
import { createClip, projectWith } from '../../tests/support/testProject';
import type { Project } from '../model/types';
import { outgoingEvents } from './outgoing';

function project(): Project {
  return projectWith([
    {
      id: 't1',
      clips: [createClip({ id: 'c1', startTime: 2, duration: 4 })],
      effects: [{ id: 'e1', name: 'EQ', type: 'eq', enabled: true, parameters: { low: 0, mode: 'bell' } }],
    },
    { id: 't2' },
  ]);
}

const change = (before: Project, recipe: (draft: Project) => void) => produce(before, recipe);

function only<T>(value: T | undefined): T {
  if (value === undefined) throw new Error('missing in the fixture');
  return value;
}
const drums = (draft: Project) => only(draft.tracks[0]);

describe('what a local edit sends', () => {
  it('sends the shareable fields of a changed track and nothing of its other fields', () => {
    const before = project();
    const after = change(before, (d) => {
      drums(d).muted = true;
      drums(d).pan = -0.5;
      drums(d).armed = true;
      drums(d).instrument = 'piano';
      drums(d).sendRouting = [{ targetTrackId: 't2', amount: 1, preFader: false }];
    });
    expect(outgoingEvents(before, after)).toEqual([
      { type: 'track-update', data: { trackId: 't1', updates: { pan: -0.5, muted: true } } },
    ]);
  });

  it('sends clip moves, resizes and numeric parameter changes', () => {
    const before = project();
    const after = change(before, (d) => {
      only(drums(d).clips[0]).startTime = 6;
      only(drums(d).clips[0]).duration = 2;
      only(drums(d).effects[0]).parameters = { low: 3, mode: 'shelf' };
    });
    expect(outgoingEvents(before, after)).toEqual([
      { type: 'clip-move', data: { trackId: 't1', clipId: 'c1', newStartTime: 6 } },
      { type: 'clip-resize', data: { trackId: 't1', clipId: 'c1', newDuration: 2 } },
      { type: 'effect-change', data: { trackId: 't1', effectId: 'e1', parameter: 'low', value: 3 } },
    ]);
  });

  it('sends nothing for added or removed records', () => {
    const before = project();
    const added = change(before, (d) => {
      d.tracks.push({ ...only(d.tracks[1]), id: 't3' });
      drums(d).clips.push(createClip({ id: 'c2' }));
      d.tracks.splice(1, 1);
    });
    expect(outgoingEvents(before, added)).toEqual([]);
  });
});
