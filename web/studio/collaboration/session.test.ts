import { createClient, type RealtimeChannel, type SupabaseClient } from '@supabase/supabase-js';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import WebSocket from 'ws';
import { backendClient, configureBackend } from '../../services/backend';
import { startLocalBackend, type LocalBackend } from '../../tests/support/localBackend';
import { installFeedback, type Notice } from '../../services/feedback';
import { createClip, createDefaultProject, createTrack } from '../model/factories';
import { readStoredRow } from '../model/read';
import { loadProject, selectTrack, studioStore, updateProject } from '../store/studioStore';
import { COLLABORATION_EVENT, stampEvent, type EventBody } from './events';
import { presenceColor } from './presence';
import { collaborationStore, joinProjectSession, moveCursor, type SessionUser } from './session';

const notices = vi.hoisted(() => [] as Notice[]);
installFeedback({ notify: (notice) => notices.push(notice) });

const realtime = { transport: WebSocket as never };
const PASSWORD = 'correct horse battery';

/**
 * The session of this process (the page's client, signed in as the owner) against the real local
 * backend, with collaborators as clients of their own.
 */
let backend: LocalBackend;
let owner: SessionUser;
let projectId: string;
const peers: SupabaseClient[] = [];

interface Peer {
  id: string;
  client: SupabaseClient;
  channel: RealtimeChannel;
  received: unknown[];
}

async function signUp(client: SupabaseClient, prefix: string): Promise<{ id: string; email: string }> {
  const email = `${prefix}-${crypto.randomUUID().slice(0, 8)}@example.test`;
  const { data, error } = await client.auth.signUp({ email, password: PASSWORD });
  if (error || !data.user) throw error ?? new Error('no user');
  return { id: data.user.id, email };
}

/** A collaborator with `role`, joined to the project channel and present as `name`. */
async function peer(role: 'editor' | 'viewer', name: string): Promise<Peer> {
  const client = createClient(backend.url, backend.anonKey, {
    auth: { persistSession: false, autoRefreshToken: false },
    realtime,
  });
  peers.push(client);
  const { id, email } = await signUp(client, role);
  const invited = await backendClient().rpc('invite_project_collaborator', {
    _project_id: projectId,
    _email: email,
    _role: role,
  });
  if (invited.error) throw invited.error;
  const received: unknown[] = [];
  const channel = client.channel(`studio-${projectId}`, { config: { presence: { key: id } } });
  channel.on('broadcast', { event: COLLABORATION_EVENT }, ({ payload }) => received.push(payload));
  await new Promise<void>((resolve, reject) =>
    channel.subscribe((status) =>
      status === 'SUBSCRIBED' ? resolve() : status !== 'CLOSED' && reject(new Error(status)),
    ),
  );
  await channel.track({ name, avatar: null, lastSeen: new Date().toISOString(), cursor: null });
  return { id, client, channel, received };
}

const send = (from: Peer, body: EventBody, userId = from.id) =>
  from.channel.send({ type: 'broadcast', event: COLLABORATION_EVENT, payload: stampEvent(body, userId) });

/** A broadcast with full access, which the backend relays whatever user id it names. */
async function sendAsService(body: EventBody, userId: string): Promise<void> {
  const response = await fetch(`${backend.url}/realtime/v1/api/broadcast`, {
    method: 'POST',
    headers: {
      apikey: backend.serviceKey,
      Authorization: `Bearer ${backend.serviceKey}`,
      'Content-Type': 'application/json',
    },
    body: JSON.stringify({
      messages: [{ topic: `studio-${projectId}`, event: COLLABORATION_EVENT, payload: stampEvent(body, userId) }],
    }),
  });
  expect(response.status).toBe(202);
}

const drums = () => studioStore.getState().project.tracks[0];
const until = <T>(check: () => T) => vi.waitUntil(check, { timeout: 5000 });
const settle = (ms = 300) => new Promise((resolve) => setTimeout(resolve, ms));

beforeAll(async () => {
  backend = await startLocalBackend();
  configureBackend({ url: backend.url, publicKey: backend.anonKey }, { realtime });
  const { id, email } = await signUp(backendClient(), 'owner');
  owner = { id, email, avatar: null };
  const { data, error } = await backendClient().from('projects').insert({ name: 'Live' }).select('id').single();
  if (error) throw error;
  projectId = (data as { id: string }).id;
}, 60_000);

afterAll(async () => {
  for (const client of peers) await client.removeAllChannels();
  await backend?.stop();
});

let leave: () => void = () => undefined;

beforeEach(async () => {
  notices.length = 0;
  const fx = { id: 'fx-1', name: 'Ext', type: 'external', enabled: true, parameters: { '0': 0.5 } };
  loadProject(
    {
      ...createDefaultProject(),
      name: 'Live',
      tracks: [
        createTrack({
          id: 'drums',
          name: 'Drums',
          clips: [createClip({ id: 'c1', startTime: 1, duration: 2 })],
          effects: [
            { ...fx, external: { uid: 'u', format: 'clap', path: '/plugins/a.clap', pluginId: 'a', name: 'A' } },
          ],
        }),
      ],
    },
    readStoredRow(projectId, {}),
  );
  leave = joinProjectSession(projectId, owner);
  await until(() => collaborationStore.getState().status === 'connected');
});

afterEach(async () => {
  leave();
  for (const client of peers.splice(0)) await client.removeAllChannels();
});

describe('a live session', () => {
  it('opens only for a saved project', () => {
    leave();
    expect(joinProjectSession('studio-project-1', owner)).toBeTypeOf('function');
    expect(collaborationStore.getState().status).toBe('off');
  });

  it('joins again at once after leaving, as a remounted studio does', async () => {
    leave();
    leave = joinProjectSession(projectId, owner);
    await until(() => collaborationStore.getState().status === 'connected');
    const editor = await peer('editor', 'fay');
    await send(editor, { type: 'track-update', data: { trackId: 'drums', updates: { solo: true } } });
    await until(() => drums()?.solo === true);
  });

  it('carries on without presence when the channel is refused, and says so when it cannot open', async () => {
    leave();
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    try {
      // Nobody may join the channel of a project that does not exist.
      leave = joinProjectSession(crypto.randomUUID(), owner);
      await until(() => collaborationStore.getState().status === 'disconnected');
      expect(warn).toHaveBeenCalledWith(
        'Collaboration realtime unavailable (CHANNEL_ERROR); continuing without presence.',
      );
      leave();
    } finally {
      warn.mockRestore();
    }

    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    configureBackend({ url: backend.url, publicKey: '' }, { realtime });
    try {
      leave = joinProjectSession(projectId, owner);
      await until(() => notices.length > 0);
      expect(notices).toContainEqual({ kind: 'error', title: 'Failed to connect to collaboration session' });
      expect(collaborationStore.getState().status).toBe('off');
    } finally {
      error.mockRestore();
      // A new client: the owner signs in again for the tests that follow.
      configureBackend({ url: backend.url, publicKey: backend.anonKey }, { realtime });
      await backendClient().auth.signInWithPassword({ email: owner.email ?? '', password: PASSWORD });
    }
  });

  it('shows who joins and leaves, in their colour, and releases their locks', async () => {
    const editor = await peer('editor', 'ana');
    await until(() => collaborationStore.getState().collaborators[editor.id]);
    expect(collaborationStore.getState().collaborators[editor.id]).toMatchObject({
      name: 'ana',
      cursor: null,
      color: presenceColor(editor.id),
    });
    expect(notices).toContainEqual(expect.objectContaining({ title: 'ana joined the session', durationMs: 3000 }));

    await send(editor, { type: 'track-lock', data: { trackId: 'drums' } });
    await send(editor, { type: 'cursor-move', data: { cursor: { x: 10, y: 20, trackId: 'drums' } } });
    await until(() => collaborationStore.getState().collaborators[editor.id]?.cursor);
    expect(collaborationStore.getState().locks.drums?.userId).toBe(editor.id);
    expect(collaborationStore.getState().collaborators[editor.id]?.cursor).toEqual({ x: 10, y: 20, trackId: 'drums' });

    await editor.client.removeChannel(editor.channel);
    await until(() => !collaborationStore.getState().collaborators[editor.id]);
    expect(collaborationStore.getState().locks).toEqual({});
    expect(notices).toContainEqual(expect.objectContaining({ title: 'ana left the session', durationMs: 3000 }));
  });

  it('applies an editor’s changes as labelled steps, to the shareable fields only', async () => {
    const editor = await peer('editor', 'ben');
    await send(editor, {
      type: 'track-update',
      data: {
        trackId: 'drums',
        updates: { muted: true, effects: [], clips: [] } as unknown as { muted: boolean },
      },
    });
    await send(editor, { type: 'clip-move', data: { trackId: 'drums', clipId: 'c1', newStartTime: -4 } });
    await send(editor, {
      type: 'effect-change',
      data: { trackId: 'drums', effectId: 'fx-1', parameter: '0', value: 0.25 },
    });
    await until(() => studioStore.getState().undoEntries.length === 3);

    expect(studioStore.getState().undoEntries.map((entry) => entry.description)).toEqual([
      'Collaborator: track update',
      'Collaborator: move clip',
      'Collaborator: effect param',
    ]);
    expect(drums()?.muted).toBe(true);
    expect(drums()?.clips[0]?.startTime).toBe(0);
    expect(drums()?.effects[0]).toMatchObject({ parameters: { '0': 0.25 }, external: { path: '/plugins/a.clap' } });
  });

  it('ignores a sender it knows as a viewer, even when the channel relays them, and its own events', async () => {
    const viewer = await peer('viewer', 'cleo');
    const editor = await peer('editor', 'dan');
    await settle(); // the session reads the roles when someone joins
    await sendAsService(
      { type: 'track-update', data: { trackId: 'drums', updates: { name: 'Viewer was here' } } },
      viewer.id,
    );
    // An event naming this session's own user is its own change coming back.
    await sendAsService({ type: 'track-update', data: { trackId: 'drums', updates: { name: 'Echo' } } }, owner.id);
    await sendAsService({ type: 'track-update', data: { trackId: 'drums', updates: { solo: true } } }, editor.id);
    await until(() => drums()?.solo === true);
    expect(drums()?.name).toBe('Drums');
  });

  it('sends local edits and cursor moves, and never echoes a change it received', async () => {
    const editor = await peer('editor', 'eve');
    await send(editor, { type: 'track-update', data: { trackId: 'drums', updates: { pan: 0.5 } } });
    await until(() => drums()?.pan === 0.5);

    selectTrack('drums');
    updateProject((draft) => {
      const track = draft.tracks[0];
      if (!track) return;
      track.volume = 0.3;
      track.armed = true;
    }, 'Set volume');
    for (let i = 0; i < 10; i++) moveCursor({ x: i, y: i, trackId: null });
    await until(() => editor.received.some((e) => (e as { type: string }).type === 'track-update'));
    await settle(200);

    const events = editor.received as { type: string; userId: string; data: Record<string, unknown> }[];
    expect(events.every((event) => event.userId === owner.id)).toBe(true);
    expect(events.filter((e) => e.type === 'track-update').map((e) => e.data.updates)).toEqual([{ volume: 0.3 }]);
    expect(events.filter((e) => e.type === 'track-lock').map((e) => e.data.trackId)).toEqual(['drums']);
    // Ten moves at once: the first goes at once, the last when 50 ms have passed.
    expect(events.filter((e) => e.type === 'cursor-move').map((e) => e.data.cursor)).toEqual([
      { x: 0, y: 0, trackId: null },
      { x: 9, y: 9, trackId: null },
    ]);
  });

  it('sends nothing for edits of another project opened in its place, whose tracks share the ids', async () => {
    const editor = await peer('editor', 'gus');
    const { project } = studioStore.getState();
    loadProject(project);
    updateProject((draft) => void (draft.tracks[0] && (draft.tracks[0].volume = 0.2)), 'Set volume');
    loadProject(project, readStoredRow(projectId, {}));
    updateProject((draft) => void (draft.tracks[0] && (draft.tracks[0].volume = 0.4)), 'Set volume');
    await until(() => editor.received.some((e) => (e as { type: string }).type === 'track-update'));
    await settle(200);
    const updates = (editor.received as { type: string; data: Record<string, unknown> }[])
      .filter((e) => e.type === 'track-update')
      .map((e) => e.data.updates);
    expect(updates).toEqual([{ volume: 0.4 }]);
  });
});
