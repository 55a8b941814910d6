import { describe, expect, it } from 'vitest';
import { readCollaborationEvent, stampEvent, type EventBody } from './events';

const valid = (type: string, data: Record<string, unknown>) => ({
  type,
  data: { ...data, timestamp: 5 },
  userId: 'u1',
  timestamp: 5,
});

describe('reading a received collaboration event', () => {
  it.each([
    ['not an object', 'hello', 'payload is not an object'],
    ['a list', [1, 2], 'payload is not an object'],
    ['no sender', { type: 'track-lock', data: { trackId: 't' } }, 'no sender id'],
    ['an empty sender', { ...valid('track-lock', { trackId: 't' }), userId: '  ' }, 'no sender id'],
    ['a numeric sender', { ...valid('track-lock', { trackId: 't' }), userId: 7 }, 'no sender id'],
    ['data that is a list', { ...valid('track-lock', {}), data: ['t'] }, 'data is not an object'],
    ['no data', { type: 'track-lock', userId: 'u1' }, 'data is not an object'],
    ['an unknown type', valid('track-delete', { trackId: 't' }), 'unknown type track-delete'],
    ['no type', { data: { trackId: 't' }, userId: 'u1' }, 'unknown type undefined'],
    ['a numeric track id', valid('track-lock', { trackId: 3 }), 'no track id'],
    ['an empty track id', valid('clip-move', { trackId: '', clipId: 'c', newStartTime: 1 }), 'no track id'],
    [
      'an update with no shareable field',
      valid('track-update', { trackId: 't', updates: { clips: [] } }),
      'no shareable track fields',
    ],
    [
      'updates that are not an object',
      valid('track-update', { trackId: 't', updates: 'muted' }),
      'no shareable track fields',
    ],
    ['a move without clip', valid('clip-move', { trackId: 't', newStartTime: 1 }), 'no clip id'],
    [
      'a move to NaN',
      valid('clip-move', { trackId: 't', clipId: 'c', newStartTime: NaN }),
      'start time is not a finite number',
    ],
    [
      'a move to a text',
      valid('clip-move', { trackId: 't', clipId: 'c', newStartTime: '4' }),
      'start time is not a finite number',
    ],
    [
      'a resize to zero',
      valid('clip-resize', { trackId: 't', clipId: 'c', newDuration: 0 }),
      'duration is not a positive number',
    ],
    [
      'a negative resize',
      valid('clip-resize', { trackId: 't', clipId: 'c', newDuration: -2 }),
      'duration is not a positive number',
    ],
    [
      'an effect change without effect',
      valid('effect-change', { trackId: 't', parameter: 'mix', value: 1 }),
      'no effect id',
    ],
    [
      'a prototype parameter',
      valid('effect-change', { trackId: 't', effectId: 'e', parameter: '__proto__', value: 1 }),
      'no usable parameter name',
    ],
    [
      'an infinite value',
      valid('effect-change', { trackId: 't', effectId: 'e', parameter: 'mix', value: Infinity }),
      'value is not a finite number',
    ],
    [
      'a text value',
      valid('effect-change', { trackId: 't', effectId: 'e', parameter: 'mix', value: '0.5' }),
      'value is not a finite number',
    ],
    ['a cursor without coordinates', valid('cursor-move', { cursor: { x: 1 } }), 'malformed cursor'],
  ])('ignores %s', (_, payload, reason) => {
    expect(readCollaborationEvent(payload)).toEqual({ ignored: reason });
  });

  it('accepts a cursor move without a track id, and a cleared cursor', () => {
    expect(readCollaborationEvent(valid('cursor-move', { cursor: { x: 3, y: 4 } }))).toEqual({
      event: { type: 'cursor-move', data: { cursor: { x: 3, y: 4, trackId: null } }, userId: 'u1', timestamp: 5 },
    });
    expect(readCollaborationEvent(valid('cursor-move', { cursor: null }))).toMatchObject({
      event: { data: { cursor: null } },
    });
  });

  it('keeps only the shareable track fields, checked and brought into range', () => {
    const read = readCollaborationEvent(
      valid('track-update', {
        trackId: 't',
        updates: {
          name: ' Lead ',
          volume: 9,
          pan: -3,
          muted: 'yes',
          solo: true,
          stereoWidth: 5,
          color: '#ff0000',
          clips: [],
          effects: [{ id: 'x', external: { path: '/tmp/evil.clap' } }],
          instrument: 'piano',
          sendRouting: [],
        },
      }),
    );
    expect(read).toEqual({
      event: {
        type: 'track-update',
        data: {
          trackId: 't',
          updates: { name: 'Lead', volume: 4, pan: -1, solo: true, stereoWidth: 2, color: '#ff0000' },
        },
        userId: 'u1',
        timestamp: 5,
      },
    });
  });

  it('reads back what the studio sends', () => {
    const bodies: EventBody[] = [
      { type: 'track-update', data: { trackId: 't', updates: { muted: true, volume: 0.5 } } },
      { type: 'clip-move', data: { trackId: 't', clipId: 'c', newStartTime: 2.5 } },
      { type: 'clip-resize', data: { trackId: 't', clipId: 'c', newDuration: 1 } },
      { type: 'effect-change', data: { trackId: 't', effectId: 'e', parameter: 'mix', value: 0.3 } },
      { type: 'cursor-move', data: { cursor: { x: 1, y: 2, trackId: 't' } } },
      { type: 'track-lock', data: { trackId: 't' } },
      { type: 'track-unlock', data: { trackId: 't' } },
    ];
    for (const body of bodies) {
      const payload = JSON.parse(JSON.stringify(stampEvent(body, 'me', 42))) as unknown;
      expect(payload).toMatchObject({ type: body.type, userId: 'me', timestamp: 42, data: { timestamp: 42 } });
      expect(readCollaborationEvent(payload)).toEqual({ event: { ...body, userId: 'me', timestamp: 42 } });
    }
  });
});
