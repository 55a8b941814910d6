/**
 * The live collaboration session of a saved project: one realtime channel "studio-<project id>"
 * with presence keyed by user id and "collaboration-event" broadcasts both ways. Incoming events
 * become labelled edits of the open project; local edits go out as events; nothing that a
 * remote change causes is sent back.
 */
import { useStore } from 'zustand';
import { createStore } from 'zustand/vanilla';
import { closeChannel, openChannel, type RealtimeChannel } from '../../services/backend/realtime';
import { feedback } from '../../services/feedback';
import { isRecord } from '../../services/readers';
import { isCanonicalUuid } from '../persistence/openProject';
import { edit, projectIdOf, studioStore } from '../store/studioStore';
import {
  COLLABORATION_EVENT,
  readCollaborationEvent,
  readCursor,
  stampEvent,
  type CollaborationEvent,
  type Cursor,
  type EventBody,
} from './events';
import { LOCK_HOLD_MS, lockTrack, pruneLocks, unlockTrack, type TrackLocks } from './locks';
import { outgoingEvents } from './outgoing';
import { presenceColor, presenceName } from './presence';
import { remoteEdit } from './remoteEdits';
import { loadProjectRoles, type ProjectRole } from './roles';
import { throttle } from './throttle';

export type ConnectionStatus = 'off' | 'connecting' | 'connected' | 'disconnected';

export interface Collaborator {
  userId: string;
  name: string;
  avatar: string | null;
  lastSeen: string;
  cursor: Cursor | null;
  color: string;
}

export interface CollaborationState {
  status: ConnectionStatus;
  /** The other people in the session, by user id. */
  collaborators: Readonly<Record<string, Collaborator>>;
  locks: TrackLocks;
}

export interface SessionUser {
  id: string;
  email: string | null;
  avatar: string | null;
}

const IDLE: CollaborationState = { status: 'off', collaborators: {}, locks: {} };
const NOTICE_MS = 3000;
/** Our own lock is renewed well before the others' copies of it run out. */
const RENEW_MS = LOCK_HOLD_MS / 2;
const PRUNE_MS = 1000;

export const collaborationStore = createStore<CollaborationState>()(() => IDLE);

export function useCollaborationState<T>(selector: (state: CollaborationState) => T): T {
  return useStore(collaborationStore, selector);
}

const ignored = (reason: string) => console.warn(`[collaboration] ignored event: ${reason}`);

function readCollaborator(userId: string, meta: unknown): Collaborator {
  const data = isRecord(meta) ? meta : {};
  return {
    userId,
    name: typeof data.name === 'string' && data.name.trim() !== '' ? data.name : 'Anonymous',
    avatar: typeof data.avatar === 'string' && data.avatar !== '' ? data.avatar : null,
    lastSeen: typeof data.lastSeen === 'string' ? data.lastSeen : new Date().toISOString(),
    cursor: readCursor(data.cursor) ?? null,
    color: presenceColor(userId),
  };
}

let moveCursorNow: ((cursor: Cursor | null) => void) | null = null;

/** The pointer moved over the studio; sent to the others at most every 50 ms. */
export function moveCursor(cursor: Cursor | null): void {
  moveCursorNow?.(cursor);
}

/**
 * Joins the project's session as `user` and returns the function that leaves it. Only saved
 * projects (canonical UUID ids) have a session.
 */
export function joinProjectSession(projectId: string, user: SessionUser): () => void {
  if (!isCanonicalUuid(projectId)) return () => undefined;
  const state = () => collaborationStore.getState();
  const patch = (next: Partial<CollaborationState>) => collaborationStore.setState(next);

  let channel: RealtimeChannel;
  try {
    channel = openChannel(`studio-${projectId}`, {
      config: { presence: { key: user.id }, broadcast: { self: false } },
    });
  } catch (error) {
    console.error('Collaboration channel could not be opened:', error);
    feedback.notify({ kind: 'error', title: 'Failed to connect to collaboration session' });
    return () => undefined;
  }
  collaborationStore.setState({ ...IDLE, status: 'connecting' }, true);

  let left = false;
  let applyingRemote = false;
  let initialPresenceSeen = false;
  let roles = new Map<string, ProjectRole>();
  const refreshRoles = () =>
    loadProjectRoles(projectId).then(
      (loaded) => void (roles = loaded),
      (error: unknown) => console.warn('[collaboration] could not read who may edit this project', error),
    );

  const send = (body: EventBody) => {
    if (left || state().status !== 'connected') return;
    channel
      .send({ type: 'broadcast', event: COLLABORATION_EVENT, payload: stampEvent(body, user.id) })
      .catch((error: unknown) => console.warn('[collaboration] could not send an event', error));
  };
  const cursorThrottle = throttle<Cursor | null>((cursor) => send({ type: 'cursor-move', data: { cursor } }));
  moveCursorNow = (cursor) => cursorThrottle.push(cursor);

  const touch = (userId: string, fields: Partial<Collaborator> = {}) => {
    const known = state().collaborators[userId];
    if (!known) return;
    const next = { ...known, ...fields, lastSeen: new Date().toISOString() };
    patch({ collaborators: { ...state().collaborators, [userId]: next } });
  };

  const apply = (event: CollaborationEvent) => {
    switch (event.type) {
      case 'cursor-move':
        return touch(event.userId, { cursor: event.data.cursor });
      case 'track-lock':
        patch({ locks: lockTrack(state().locks, event.data.trackId, event.userId, Date.now()) });
        return touch(event.userId);
      case 'track-unlock':
        patch({ locks: unlockTrack(state().locks, event.data.trackId, event.userId) });
        return touch(event.userId);
      default:
        applyingRemote = true;
        try {
          edit((project) => remoteEdit(project, event));
        } finally {
          applyingRemote = false;
        }
        return touch(event.userId);
    }
  };

  channel.on('broadcast', { event: COLLABORATION_EVENT }, ({ payload }: { payload: unknown }) => {
    const read = readCollaborationEvent(payload);
    if ('ignored' in read) return ignored(read.ignored);
    const { event } = read;
    if (event.userId === user.id) return;
    // The backend relays only editors' events; a sender this session knows as a viewer is
    // refused here as well, in case the service in between does not check.
    if (roles.get(event.userId) === 'viewer') return ignored('the sender may only view this project');
    apply(event);
  });

  channel.on('presence', { event: 'sync' }, () => {
    const collaborators: Record<string, Collaborator> = {};
    for (const [userId, metas] of Object.entries(channel.presenceState())) {
      if (userId === user.id) continue;
      collaborators[userId] = {
        ...readCollaborator(userId, metas[metas.length - 1]),
        cursor: state().collaborators[userId]?.cursor ?? null,
      };
    }
    initialPresenceSeen = true;
    patch({ collaborators });
  });
  channel.on('presence', { event: 'join' }, ({ key, newPresences }: { key: string; newPresences: unknown[] }) => {
    if (key === user.id || state().collaborators[key] || !initialPresenceSeen) return;
    void refreshRoles();
    const name = readCollaborator(key, newPresences[newPresences.length - 1]).name;
    feedback.notify({ kind: 'info', title: `${name} joined the session`, durationMs: NOTICE_MS });
  });
  channel.on(
    'presence',
    { event: 'leave' },
    ({ key, currentPresences }: { key: string; currentPresences: unknown[] }) => {
      // A presence update arrives as a join and a leave of the same key: only an empty key has left.
      if (key === user.id || currentPresences.length > 0) return;
      const who = state().collaborators[key];
      patch({ locks: pruneLocks(state().locks, Date.now(), key) });
      if (who) feedback.notify({ kind: 'info', title: `${who.name} left the session`, durationMs: NOTICE_MS });
    },
  );

  // Selecting a track is working on it: the others see it as locked while it stays selected.
  const announceSelection = (previous: string | null, next: string | null) => {
    if (previous && previous !== next) send({ type: 'track-unlock', data: { trackId: previous } });
    if (next) send({ type: 'track-lock', data: { trackId: next } });
  };

  channel.subscribe((status) => {
    if (left) return;
    if (status === 'SUBSCRIBED') {
      patch({ status: 'connected' });
      void refreshRoles();
      channel
        .track({
          name: presenceName(user.email),
          avatar: user.avatar,
          lastSeen: new Date().toISOString(),
          cursor: null,
        })
        .catch((error: unknown) => console.warn('[collaboration] could not announce presence', error));
      announceSelection(null, studioStore.getState().selectedTrackId);
      return;
    }
    console.warn(`Collaboration realtime unavailable (${status}); continuing without presence.`);
    patch({ status: 'disconnected', collaborators: {}, locks: {} });
  });

  const renew = setInterval(() => announceSelection(null, studioStore.getState().selectedTrackId), RENEW_MS);
  const prune = setInterval(() => {
    const pruned = pruneLocks(state().locks, Date.now());
    if (pruned !== state().locks) patch({ locks: pruned });
  }, PRUNE_MS);

  const unsubscribeStudio = studioStore.subscribe((next, previous) => {
    if (next.selectedTrackId !== previous.selectedTrackId)
      announceSelection(previous.selectedTrackId, next.selectedTrackId);
    // Both trees must be this session's project: opening another is no edit to tell anyone about.
    const sameProject = projectIdOf(previous) === projectId && projectIdOf(next) === projectId;
    if (applyingRemote || next.project === previous.project || !sameProject) return;
    for (const body of outgoingEvents(previous.project, next.project)) send(body);
  });

  return () => {
    if (left) return;
    const selected = studioStore.getState().selectedTrackId;
    if (selected) send({ type: 'track-unlock', data: { trackId: selected } });
    left = true;
    unsubscribeStudio();
    clearInterval(renew);
    clearInterval(prune);
    cursorThrottle.cancel();
    moveCursorNow = null;
    void closeChannel(channel);
    collaborationStore.setState(IDLE, true);
  };
}
