import type { ServerType } from '@hono/node-server';
import { Hono } from 'hono';
import { randomUUID } from 'node:crypto';
import type { IncomingMessage } from 'node:http';
import type { Duplex } from 'node:stream';
import { WebSocketServer, type WebSocket } from 'ws';
import type { AppContext, Env } from '../context.js';
import type { Claims } from '../db/database.js';
import { readJsonObject } from '../http/body.js';
import { requireCaller, resolveCaller } from '../http/caller.js';
import { ApiError } from '../http/errors.js';
import { decode, encode, type Message, type Serializer } from './protocol.js';

const PATH = '/realtime/v1/websocket';
const MAX_FRAME_BYTES = 1024 * 1024;
const NO_ACCESS = 'You do not have access to this channel';
const NOT_ALLOWED_TO_SEND = 'You are not allowed to send this message on this channel';

type Meta = Record<string, unknown> & { phx_ref: string };

/** One channel joined by one connection. */
interface Member {
  /** Names the member among this process's, in the messages between processes. */
  id: number;
  connection: Connection;
  topic: string;
  joinRef: string | null;
  claims: Claims;
  self: boolean;
  ack: boolean;
  presenceKey: string;
  meta?: Meta;
}

interface Connection {
  socket: WebSocket;
  vsn: Serializer;
  claims: Claims;
  members: Map<string, Member>;
  /** The message being handled; the next waits for it, so a sender's messages keep their order. */
  handled: Promise<void>;
}

/** The channel on which the backend processes sharing a database relay broadcasts and presence. */
const RELAY = 'quorvale_realtime';

/** What one backend process tells the others (and itself) through the database. */
type Relayed =
  | { kind: 'broadcast'; process: string; topic: string; sender: number | null; payload: Record<string, unknown> }
  /** A member's presence: its new meta, or null when it left. */
  | { kind: 'presence'; process: string; topic: string; member: number; key: string; meta: Meta | null }
  /** A process started and asks the others for the presence they hold. */
  | { kind: 'hello'; process: string }
  /** A process stopped: the presence of its members is gone. */
  | { kind: 'gone'; process: string };

interface Presence {
  key: string;
  meta: Meta;
}

/** The topic as the application names it: the client's channel name without "realtime:". */
function subtopic(topic: string): string {
  return topic.replace(/^realtime:/, '');
}

/**
 * Channels for live collaboration: broadcast between the members of a topic and presence with
 * state and diffs. Which topics a caller may join and which broadcasts they may send there is
 * the database's answer (`realtime_can_join`, `realtime_can_broadcast` in schema/app), asked as
 * the caller; this server knows no topic by name.
 */
export class Realtime {
  private readonly wss = new WebSocketServer({ noServer: true, maxPayload: MAX_FRAME_BYTES });
  /** This process's members of each topic. */
  private readonly topics = new Map<string, Set<Member>>();
  /** Presence in each topic across every process, by "<process> <member>". */
  private readonly presence = new Map<string, Map<string, Presence>>();
  private readonly process = randomUUID();
  private counter = 0;

  private constructor(private readonly ctx: AppContext) {}

  /** Joins the relay between processes and learns the presence the others already hold. */
  static async open(ctx: AppContext): Promise<Realtime> {
    const realtime = new Realtime(ctx);
    await ctx.db.subscribe(RELAY, (text) => realtime.relayed(JSON.parse(text) as Relayed));
    await realtime.relay({ kind: 'hello', process: realtime.process });
    return realtime;
  }

  attach(server: ServerType): void {
    server.on('upgrade', (request: IncomingMessage, socket: Duplex, head: Buffer) => {
      const url = new URL(request.url ?? '/', 'http://localhost');
      if (url.pathname !== PATH) {
        socket.destroy();
        return;
      }
      const apikey = url.searchParams.get('apikey') ?? (request.headers.apikey as string | undefined);
      resolveCaller(this.ctx, { apikey: apikey ?? undefined }).then(
        (caller) => {
          const vsn: Serializer = url.searchParams.get('vsn') === '1.0.0' ? '1.0.0' : '2.0.0';
          this.wss.handleUpgrade(request, socket, head, (ws) => this.accept(ws, vsn, caller.claims));
        },
        () => {
          socket.end(
            'HTTP/1.1 401 Unauthorized\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n{"message":"Invalid API key"}',
          );
        },
      );
    });
  }

  async close(): Promise<void> {
    for (const client of this.wss.clients) client.terminate();
    this.wss.close();
    await this.relay({ kind: 'gone', process: this.process }).catch(() => undefined);
  }

  private relay(message: Relayed): Promise<void> {
    return this.ctx.db.publish(RELAY, JSON.stringify(message));
  }

  /** A message from any process, this one included, in the order they were sent. */
  private relayed(message: Relayed): void {
    switch (message.kind) {
      case 'broadcast':
        return this.deliver(message.topic, message.process === this.process ? message.sender : null, message.payload);
      case 'presence':
        return this.presenceChanged(message.topic, `${message.process} ${message.member}`, message.key, message.meta);
      case 'hello':
        if (message.process === this.process) return;
        for (const members of this.topics.values()) {
          for (const member of members) {
            if (member.meta) void this.relayPresence(member).catch(() => undefined);
          }
        }
        return;
      case 'gone':
        for (const [topic, entries] of this.presence) {
          for (const [id, entry] of entries) {
            if (id.startsWith(`${message.process} `)) this.presenceChanged(topic, id, entry.key, null);
          }
        }
        return;
    }
  }

  /** Broadcast over HTTP, for clients that are not joined. */
  httpRoutes(): Hono<Env> {
    const app = new Hono<Env>();
    app.use('/api/*', requireCaller(this.ctx));
    app.post('/api/broadcast', async (c) => {
      const body = await readJsonObject(c);
      const messages = Array.isArray(body.messages) ? body.messages : [];
      for (const item of messages) {
        const m = (item ?? {}) as Record<string, unknown>;
        if (typeof m.topic !== 'string' || typeof m.event !== 'string') {
          throw new ApiError(400, 'InvalidMessage', 'Each message needs a topic and an event');
        }
        const topic = `realtime:${m.topic}`;
        if (!(await this.mayJoin(topic, c.var.caller.claims))) throw new ApiError(403, 'Unauthorized', NO_ACCESS);
        if (!(await this.mayBroadcast(topic, c.var.caller.claims, m.event, m.payload)))
          throw new ApiError(403, 'Unauthorized', NOT_ALLOWED_TO_SEND);
        await this.fanOut(topic, undefined, { type: 'broadcast', event: m.event, payload: m.payload ?? {} });
      }
      return c.body(null, 202);
    });
    return app;
  }

  private accept(socket: WebSocket, vsn: Serializer, claims: Claims): void {
    const connection: Connection = { socket, vsn, claims, members: new Map(), handled: Promise.resolve() };
    socket.on('message', (data: Buffer, isBinary: boolean) => {
      const message = decode(data, isBinary, vsn);
      if (!message) return;
      connection.handled = connection.handled.then(() =>
        this.handle(connection, message).catch((error: unknown) => {
          this.reply(connection, message, 'error', { reason: error instanceof Error ? error.message : 'error' });
        }),
      );
    });
    socket.on('close', () => {
      for (const member of connection.members.values()) void this.leave(member).catch(() => undefined);
      connection.members.clear();
    });
    socket.on('error', () => socket.terminate());
  }

  private send(connection: Connection, message: Message): void {
    if (connection.socket.readyState === connection.socket.OPEN)
      connection.socket.send(encode(message, connection.vsn));
  }

  private reply(
    connection: Connection,
    to: Message,
    status: 'ok' | 'error',
    response: Record<string, unknown> = {},
  ): void {
    this.send(connection, {
      joinRef: to.joinRef,
      ref: to.ref,
      topic: to.topic,
      event: 'phx_reply',
      payload: { status, response },
    });
  }

  private async verify(token: unknown, fallback: Claims): Promise<Claims> {
    if (typeof token !== 'string' || token === '') return fallback;
    return (await resolveCaller(this.ctx, { authorization: `Bearer ${token}` })).claims;
  }

  private async ask(claims: Claims, sql: string, params: unknown[]): Promise<boolean> {
    const found = await this.ctx.db.asCaller(claims, (tx) => tx.query<{ ok: boolean | null }>(sql, params));
    return found.rows[0]?.ok === true;
  }

  private mayJoin(topic: string, claims: Claims): Promise<boolean> {
    return this.ask(claims, 'select public.realtime_can_join($1) as ok', [subtopic(topic)]);
  }

  /** Asked for every broadcast, so a sender who loses access stops being heard at once. */
  private mayBroadcast(topic: string, claims: Claims, event: unknown, payload: unknown): Promise<boolean> {
    return this.ask(claims, 'select public.realtime_can_broadcast($1, $2, $3::jsonb) as ok', [
      subtopic(topic),
      typeof event === 'string' ? event : null,
      JSON.stringify(payload ?? null),
    ]);
  }

  private async handle(connection: Connection, message: Message): Promise<void> {
    if (message.topic === 'phoenix') {
      if (message.event === 'heartbeat') this.reply(connection, message, 'ok');
      return;
    }
    const member = connection.members.get(message.topic);
    switch (message.event) {
      case 'phx_join':
        return this.join(connection, message);
      case 'phx_leave':
        if (member) await this.leave(member);
        connection.members.delete(message.topic);
        this.reply(connection, message, 'ok');
        this.send(connection, {
          joinRef: message.joinRef,
          ref: message.ref,
          topic: message.topic,
          event: 'phx_close',
          payload: {},
        });
        return;
      case 'access_token': {
        if (!member) return;
        try {
          member.claims = await this.verify(message.payload.access_token, connection.claims);
          if (!(await this.mayJoin(member.topic, member.claims))) throw new Error('access to this channel has ended');
        } catch (error) {
          const reason = error instanceof ApiError || error instanceof Error ? error.message : 'invalid token';
          this.send(connection, {
            joinRef: member.joinRef,
            ref: null,
            topic: member.topic,
            event: 'system',
            payload: {
              status: 'error',
              message: reason,
              extension: 'system',
              channel: subtopic(member.topic),
            },
          });
          await this.leave(member);
          connection.members.delete(member.topic);
          this.send(connection, {
            joinRef: member.joinRef,
            ref: null,
            topic: member.topic,
            event: 'phx_close',
            payload: {},
          });
        }
        return;
      }
      case 'broadcast':
        if (!member) return this.reply(connection, message, 'error', { reason: 'join the channel first' });
        if (!(await this.mayBroadcast(member.topic, member.claims, message.payload.event, message.payload.payload)))
          return this.reply(connection, message, 'error', { reason: NOT_ALLOWED_TO_SEND });
        await this.fanOut(member.topic, member, {
          type: 'broadcast',
          event: message.payload.event,
          payload: message.payload.payload ?? {},
        });
        return this.reply(connection, message, 'ok');
      case 'presence':
        if (!member) return this.reply(connection, message, 'error', { reason: 'join the channel first' });
        if (message.payload.event === 'track') await this.track(member, message.payload.payload);
        else if (message.payload.event === 'untrack') await this.untrack(member);
        return this.reply(connection, message, 'ok');
      default:
        return this.reply(connection, message, 'error', { reason: `unknown event ${message.event}` });
    }
  }

  private async join(connection: Connection, message: Message): Promise<void> {
    let claims: Claims;
    try {
      claims = await this.verify(message.payload.access_token, connection.claims);
    } catch (error) {
      return this.reply(connection, message, 'error', {
        reason: error instanceof Error ? error.message : 'invalid token',
      });
    }
    if (!(await this.mayJoin(message.topic, claims))) {
      return this.reply(connection, message, 'error', { reason: NO_ACCESS });
    }
    const previous = connection.members.get(message.topic);
    if (previous) await this.leave(previous);
    const config = (message.payload.config ?? {}) as {
      broadcast?: { self?: unknown; ack?: unknown };
      presence?: { key?: unknown };
    };
    const key =
      typeof config.presence?.key === 'string' && config.presence.key !== '' ? config.presence.key : randomUUID();
    const member: Member = {
      id: ++this.counter,
      connection,
      topic: message.topic,
      joinRef: message.joinRef,
      claims,
      self: config.broadcast?.self === true,
      ack: config.broadcast?.ack === true,
      presenceKey: key,
    };
    connection.members.set(message.topic, member);
    const members = this.topics.get(message.topic) ?? new Set<Member>();
    members.add(member);
    this.topics.set(message.topic, members);
    this.reply(connection, message, 'ok', {});
    this.send(connection, {
      joinRef: member.joinRef,
      ref: null,
      topic: member.topic,
      event: 'presence_state',
      payload: this.presenceState(member.topic),
    });
  }

  private presenceState(topic: string): Record<string, { metas: Meta[] }> {
    const state: Record<string, { metas: Meta[] }> = {};
    for (const { key, meta } of this.presence.get(topic)?.values() ?? [])
      (state[key] ??= { metas: [] }).metas.push(meta);
    return state;
  }

  private track(member: Member, payload: unknown): Promise<void> {
    member.meta = {
      ...(typeof payload === 'object' && payload !== null ? (payload as Record<string, unknown>) : {}),
      phx_ref: `${this.process.slice(0, 8)}-${++this.counter}`,
    };
    return this.relayPresence(member);
  }

  private untrack(member: Member): Promise<void> {
    if (!member.meta) return Promise.resolve();
    member.meta = undefined;
    return this.relayPresence(member);
  }

  private relayPresence(member: Member): Promise<void> {
    return this.relay({
      kind: 'presence',
      process: this.process,
      topic: member.topic,
      member: member.id,
      key: member.presenceKey,
      meta: member.meta ?? null,
    });
  }

  /** Keeps one member's presence, from whichever process, and tells this process's members the difference. */
  private presenceChanged(topic: string, id: string, key: string, meta: Meta | null): void {
    const entries = this.presence.get(topic) ?? new Map<string, Presence>();
    const left = entries.get(id);
    if (meta) entries.set(id, { key, meta: left ? { ...meta, phx_ref_prev: left.meta.phx_ref } : meta });
    else entries.delete(id);
    if (entries.size === 0) this.presence.delete(topic);
    else this.presence.set(topic, entries);
    if (!meta && !left) return;
    const joins = meta ? { [key]: { metas: [entries.get(id)?.meta] } } : {};
    const leaves = left ? { [left.key]: { metas: [left.meta] } } : {};
    for (const other of this.topics.get(topic) ?? []) {
      this.send(other.connection, {
        joinRef: other.joinRef,
        ref: null,
        topic,
        event: 'presence_diff',
        payload: { joins, leaves },
      });
    }
  }

  private async leave(member: Member): Promise<void> {
    const members = this.topics.get(member.topic);
    members?.delete(member);
    if (members?.size === 0) this.topics.delete(member.topic);
    await this.untrack(member);
  }

  /** Sends a broadcast to the topic's members in every process. */
  private fanOut(topic: string, sender: Member | undefined, payload: Record<string, unknown>): Promise<void> {
    return this.relay({ kind: 'broadcast', process: this.process, topic, sender: sender?.id ?? null, payload });
  }

  /** Delivers a broadcast to this process's members of the topic; the sender only when it asked for its own. */
  private deliver(topic: string, sender: number | null, payload: Record<string, unknown>): void {
    for (const member of this.topics.get(topic) ?? []) {
      if (member.id === sender && !member.self) continue;
      this.send(member.connection, { joinRef: member.joinRef, ref: null, topic, event: 'broadcast', payload });
    }
  }
}
