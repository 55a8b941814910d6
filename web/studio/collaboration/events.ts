/**
 * The "collaboration-event" broadcasts of a project channel: their shapes, and the reader that
 * turns a received payload (outside input) into one of them or says why it is ignored.
 */
import { CLIP_NUMBERS, TRACK_NUMBERS, clampNumber, isFiniteNumber } from '../model/defaults';
import { isRecord } from '../../services/readers';
import type { Track } from '../model/types';
import { clamp } from '../../audio/math';

export const COLLABORATION_EVENT = 'collaboration-event';

/** The only track fields a collaborator's update carries: never clips, inserts, plug-in references or routing. */
export const SHARED_TRACK_FIELDS = ['name', 'color', 'volume', 'pan', 'muted', 'solo', 'stereoWidth'] as const;
export type SharedTrackField = (typeof SHARED_TRACK_FIELDS)[number];
export type TrackUpdates = Partial<Pick<Track, SharedTrackField>>;

const STEREO_WIDTH = { min: 0, max: 2 };

export interface Cursor {
  x: number;
  y: number;
  trackId: string | null;
}

export type EventBody =
  | { type: 'track-update'; data: { trackId: string; updates: TrackUpdates } }
  | { type: 'clip-move'; data: { trackId: string; clipId: string; newStartTime: number } }
  | { type: 'clip-resize'; data: { trackId: string; clipId: string; newDuration: number } }
  | { type: 'effect-change'; data: { trackId: string; effectId: string; parameter: string; value: number } }
  | { type: 'cursor-move'; data: { cursor: Cursor | null } }
  | { type: 'track-lock' | 'track-unlock'; data: { trackId: string } };

export type EventType = EventBody['type'];

/** A received event, checked: the body with its sender's id and time. */
export type CollaborationEvent = EventBody & { userId: string; timestamp: number };

const TYPES: readonly EventType[] = [
  'track-update',
  'clip-move',
  'clip-resize',
  'effect-change',
  'cursor-move',
  'track-lock',
  'track-unlock',
];

/** Names that would reach an object's prototype instead of becoming a parameter. */
const UNSAFE_KEYS = new Set(['__proto__', 'constructor', 'prototype']);

/** The payload as it is broadcast: the body's data stamped with the time, and the sender. */
export interface EventPayload {
  type: EventType;
  data: EventBody['data'] & { timestamp: number };
  userId: string;
  timestamp: number;
}

export function stampEvent(body: EventBody, userId: string, now = Date.now()): EventPayload {
  return { type: body.type, data: { ...body.data, timestamp: now }, userId, timestamp: now };
}

export type ReadEvent = { event: CollaborationEvent } | { ignored: string };

const ignore = (reason: string): ReadEvent => ({ ignored: reason });

function nonEmpty(value: unknown): value is string {
  return typeof value === 'string' && value.trim() !== '';
}

/** The shareable fields of a received update, each checked and brought into range; the rest dropped. */
export function readTrackUpdates(value: unknown): TrackUpdates {
  if (!isRecord(value)) return {};
  const updates: TrackUpdates = {};
  if (nonEmpty(value.name)) updates.name = value.name.trim();
  if (nonEmpty(value.color)) updates.color = value.color.trim();
  if (isFiniteNumber(value.volume)) updates.volume = clampNumber(value.volume, TRACK_NUMBERS.volume);
  if (isFiniteNumber(value.pan)) updates.pan = clampNumber(value.pan, TRACK_NUMBERS.pan);
  if (typeof value.muted === 'boolean') updates.muted = value.muted;
  if (typeof value.solo === 'boolean') updates.solo = value.solo;
  if (isFiniteNumber(value.stereoWidth))
    updates.stereoWidth = clamp(value.stereoWidth, STEREO_WIDTH.min, STEREO_WIDTH.max);
  return updates;
}

/** A cursor position, null for none, undefined when malformed. */
export function readCursor(value: unknown): Cursor | null | undefined {
  if (value === null) return null;
  if (!isRecord(value) || !isFiniteNumber(value.x) || !isFiniteNumber(value.y)) return undefined;
  return { x: value.x, y: value.y, trackId: nonEmpty(value.trackId) ? value.trackId : null };
}

function readBody(type: EventType, data: Record<string, unknown>): EventBody | string {
  if (type === 'cursor-move') {
    const cursor = readCursor(data.cursor);
    return cursor === undefined ? 'malformed cursor' : { type, data: { cursor } };
  }
  const trackId = data.trackId;
  if (typeof trackId !== 'string' || trackId === '') return 'no track id';
  switch (type) {
    case 'track-lock':
    case 'track-unlock':
      return { type, data: { trackId } };
    case 'track-update': {
      const updates = readTrackUpdates(data.updates);
      return Object.keys(updates).length === 0 ? 'no shareable track fields' : { type, data: { trackId, updates } };
    }
    case 'clip-move':
      if (!nonEmpty(data.clipId)) return 'no clip id';
      if (!isFiniteNumber(data.newStartTime)) return 'start time is not a finite number';
      return { type, data: { trackId, clipId: data.clipId, newStartTime: data.newStartTime } };
    case 'clip-resize':
      if (!nonEmpty(data.clipId)) return 'no clip id';
      if (!isFiniteNumber(data.newDuration) || data.newDuration <= 0) return 'duration is not a positive number';
      return {
        type,
        data: { trackId, clipId: data.clipId, newDuration: Math.min(CLIP_NUMBERS.duration.max, data.newDuration) },
      };
    case 'effect-change':
      if (!nonEmpty(data.effectId)) return 'no effect id';
      if (!nonEmpty(data.parameter) || UNSAFE_KEYS.has(data.parameter)) return 'no usable parameter name';
      if (!isFiniteNumber(data.value)) return 'value is not a finite number';
      return { type, data: { trackId, effectId: data.effectId, parameter: data.parameter, value: data.value } };
  }
}

/** Checks a received payload; anything malformed is ignored with the reason, never half-applied. */
export function readCollaborationEvent(payload: unknown): ReadEvent {
  if (!isRecord(payload)) return ignore('payload is not an object');
  if (!nonEmpty(payload.userId)) return ignore('no sender id');
  if (!isRecord(payload.data)) return ignore('data is not an object');
  const type = payload.type;
  if (typeof type !== 'string' || !TYPES.includes(type as EventType)) return ignore(`unknown type ${String(type)}`);
  const body = readBody(type as EventType, payload.data);
  if (typeof body === 'string') return ignore(body);
  const timestamp = isFiniteNumber(payload.timestamp) ? payload.timestamp : Date.now();
  return { event: { ...body, userId: payload.userId, timestamp } as CollaborationEvent };
}
