/**
 * Scripted behaviour of "elevenlabs-music" for the interface's tests: delays, held replies and
 * failures, per request id or for the next request. Only a backend started with test controls
 * on (see `testControlsEnabled`) has these; a normal start never does.
 */

/** Statuses a scripted failure may answer with. */
export const SCRIPTED_FAILURE_STATUSES = [400, 401, 402, 429, 500] as const;
export type ScriptedFailureStatus = (typeof SCRIPTED_FAILURE_STATUSES)[number];

export interface GenerationScript {
  /** The request this script is for; without one it is for the next request that has none of its own. */
  requestId?: string;
  /** The generation row stays in progress at least this long after the request arrived. */
  completeAfterMs?: number;
  /** The reply is sent no sooner than this long after the request arrived (and never before the row is done). */
  replyAfterMs?: number;
  /** "never": no reply at all; the connection stays open until the caller gives up. */
  reply?: 'never';
  /** Answer with this status instead of generating. */
  failStatus?: ScriptedFailureStatus;
  /** The reply's `error` text for `failStatus`, and the failed row's `error_message`. */
  failMessage?: string;
  /** The reply's `code` for `failStatus` (for example "safety_rejection"). */
  failCode?: string;
  /** With `failStatus`: also write a "failed" generation row. */
  writeRow?: boolean;
  /** The generator itself fails with this message (the real failure path: a "failed" row and a 500). */
  generatorError?: string;
}

/** One request as it reached the function. */
export interface ReceivedGeneration {
  requestId: string;
  userId: string;
  receivedAt: string;
}

const DELAY_LIMIT_MS = 10 * 60 * 1000;

/** Checks a script sent by a test; returns the text of what is wrong, or the script. */
export function readScript(body: Record<string, unknown>): GenerationScript | string {
  const known = new Set([
    'requestId',
    'completeAfterMs',
    'replyAfterMs',
    'reply',
    'failStatus',
    'failMessage',
    'failCode',
    'writeRow',
    'generatorError',
  ]);
  const unknown = Object.keys(body).filter((field) => !known.has(field));
  if (unknown.length) return `Unknown script fields: ${unknown.join(', ')}`;
  const {
    requestId,
    completeAfterMs,
    replyAfterMs,
    reply,
    failStatus,
    failMessage,
    failCode,
    writeRow,
    generatorError,
  } = body;
  const delay = (value: unknown) =>
    value === undefined ||
    (typeof value === 'number' && Number.isFinite(value) && value >= 0 && value <= DELAY_LIMIT_MS);
  const text = (value: unknown) => value === undefined || (typeof value === 'string' && value.length > 0);
  if (!text(requestId)) return 'requestId must be a non-empty text';
  if (!delay(completeAfterMs) || !delay(replyAfterMs))
    return `completeAfterMs and replyAfterMs must be milliseconds from 0 to ${DELAY_LIMIT_MS}`;
  if (reply !== undefined && reply !== 'never') return 'reply must be "never" when given';
  if (failStatus !== undefined && !SCRIPTED_FAILURE_STATUSES.includes(failStatus as ScriptedFailureStatus))
    return `failStatus must be one of ${SCRIPTED_FAILURE_STATUSES.join(', ')}`;
  if (!text(failMessage) || !text(failCode) || !text(generatorError))
    return 'failMessage, failCode and generatorError must be non-empty texts';
  if (writeRow !== undefined && typeof writeRow !== 'boolean') return 'writeRow must be true or false';
  return body as GenerationScript;
}

/** The scripts waiting for their requests, and the requests that arrived. */
export class GenerationScripts {
  private readonly byRequest = new Map<string, GenerationScript>();
  private readonly forNext: GenerationScript[] = [];
  private readonly received: ReceivedGeneration[] = [];

  add(script: GenerationScript): void {
    if (script.requestId) this.byRequest.set(script.requestId, script);
    else this.forNext.push(script);
  }

  /** Records the request and hands out (once) the script meant for it. */
  take(requestId: string, userId: string): GenerationScript | undefined {
    this.received.push({ requestId, userId, receivedAt: new Date().toISOString() });
    const own = this.byRequest.get(requestId);
    if (own) {
      this.byRequest.delete(requestId);
      return own;
    }
    return this.forNext.shift();
  }

  /** The requests received so far, oldest first, and the scripts not yet used. */
  state(): { received: ReceivedGeneration[]; waiting: GenerationScript[] } {
    return { received: [...this.received], waiting: [...this.byRequest.values(), ...this.forNext] };
  }

  reset(): void {
    this.byRequest.clear();
    this.forNext.length = 0;
    this.received.length = 0;
  }
}
