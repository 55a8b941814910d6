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
  private readonly topics = new Map<string, Set<Member>>();
  private refCounter = 0;

  constructor(private readonly ctx: AppContext) {}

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

  close(): void {
    for (const client of this.wss.clients) client.terminate();
    this.wss.close();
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
        this.fanOut(topic, undefined, { type: 'broadcast', event: m.event, payload: m.payload ?? {} });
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
      for (const member of connection.members.values()) this.leave(member);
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
        if (member) this.leave(member);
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
          this.leave(member);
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
        this.fanOut(member.topic, member, {
          type: 'broadcast',
          event: message.payload.event,
          payload: message.payload.payload ?? {},
        });
        return this.reply(connection, message, 'ok');
      case 'presence':
        if (!member) return this.reply(connection, message, 'error', { reason: 'join the channel first' });
        if (message.payload.event === 'track') this.track(member, message.payload.payload);
        else if (message.payload.event === 'untrack') this.untrack(member);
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
    if (previous) this.leave(previous);
    const config = (message.payload.config ?? {}) as {
      broadcast?: { self?: unknown; ack?: unknown };
      presence?: { key?: unknown };
    };
    const key =
      typeof config.presence?.key === 'string' && config.presence.key !== '' ? config.presence.key : randomUUID();
    const member: Member = {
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
    for (const member of this.topics.get(topic) ?? []) {
      if (!member.meta) continue;
      (state[member.presenceKey] ??= { metas: [] }).metas.push(member.meta);
    }
    return state;
  }

  private track(member: Member, payload: unknown): void {
    const left = member.meta;
    const meta: Meta = {
      ...(typeof payload === 'object' && payload !== null ? (payload as Record<string, unknown>) : {}),
      phx_ref: `r${++this.refCounter}`,
    };
    if (left) meta.phx_ref_prev = left.phx_ref;
    member.meta = meta;
    this.presenceDiff(
      member,
      { [member.presenceKey]: { metas: [meta] } },
      left ? { [member.presenceKey]: { metas: [left] } } : {},
    );
  }

  private untrack(member: Member): void {
    const left = member.meta;
    if (!left) return;
    member.meta = undefined;
    this.presenceDiff(member, {}, { [member.presenceKey]: { metas: [left] } });
  }

  private presenceDiff(member: Member, joins: Record<string, unknown>, leaves: Record<string, unknown>): void {
    for (const other of this.topics.get(member.topic) ?? []) {
      this.send(other.connection, {
        joinRef: other.joinRef,
        ref: null,
        topic: other.topic,
        event: 'presence_diff',
        payload: { joins, leaves },
      });
    }
  }

  private leave(member: Member): void {
    this.untrack(member);
    const members = this.topics.get(member.topic);
    members?.delete(member);
    if (members?.size === 0) this.topics.delete(member.topic);
  }

  /** Delivers a broadcast to the topic's members; the sender only when it asked for its own. */
  private fanOut(topic: string, sender: Member | undefined, payload: Record<string, unknown>): void {
    for (const member of this.topics.get(topic) ?? []) {
      if (member === sender && !member.self) continue;
      this.send(member.connection, { joinRef: member.joinRef, ref: null, topic, event: 'broadcast', payload });
    }
  }
}
