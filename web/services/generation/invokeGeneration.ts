/**
 * One generation with recovery. The request carries a request id and is recorded as pending
 * before it is sent; when the answer is lost (network, time-out, server error) the interface only
 * reads: it looks the request id up in `ai_generations` until the backend's row says how it ended.
 * The request is never sent a second time, so a lost connection cannot make two generations.
 */
import {
  currentSession,
  GENERATION_TIMEOUT_MS,
  InvokeError,
  invokeServerFunction,
  isAbortError,
  type InvokeResult,
} from '../backend';
import { generationByRequestId, generationState, type GenerationRow } from '../backend/generations';
import { readFinite } from '../readers';
import { pendingGenerations, type PendingGenerations } from './pendingGenerations';
import type { GenerationRequest } from './request';

export const GENERATION_FUNCTION = 'elevenlabs-music';
export const LOOKUP_LIMIT_MS = 180_000;
export const LOOKUP_QUERY_LIMIT_MS = 10_000;
export const LOOKUP_INTERVAL_MS = 5_000;

export const GENERATION_MESSAGES = {
  signIn: 'Please sign in to generate audio',
  failed: 'Generation failed',
  outcomeUnknown:
    'Connection interrupted; the generation outcome is not confirmed. Check your generated songs before retrying. No new request was sent.',
} as const;

/** What "elevenlabs-music" answers, and what recovery rebuilds from the row. */
export interface GenerationReply {
  audioUrl?: string;
  audioContent?: string;
  mimeType?: string;
  generationId?: string;
  duration?: number;
  notStored?: boolean;
  userMessage?: string;
  error?: string;
  code?: string;
  /** What was made, when the function says. */
  title?: string;
  bpm?: number;
  key?: string;
  genre?: string;
  mood?: string;
  /** Made by a local stand-in rather than the hosted service. */
  isDemo?: boolean;
  metadata?: Record<string, unknown>;
  /** Found by looking the request up after the answer was lost. */
  recovered?: boolean;
}

/** A failed generation: `code` is the function's ("safety_rejection", …) or "outcome_unknown". */
export class GenerationError extends Error {
  constructor(
    message: string,
    readonly code?: string,
    readonly requestId?: string,
    readonly status?: number,
  ) {
    super(message);
    this.name = 'GenerationError';
  }
}

/** Refusals the function made on purpose: nothing was generated, and asking again would not help. */
const FINAL_CODES = new Set(['safety_rejection', 'lyrics_unsupported']);

/**
 * Whether the failure says for certain that nothing is running: the function refused the request
 * (a 4xx answer such as 400, 401, 402 or 429; 408 is a time-out and stays ambiguous).
 */
function isDefinite(error: Error): boolean {
  const { code, status } = error as { code?: string; status?: number };
  if (code && FINAL_CODES.has(code)) return true;
  return error instanceof InvokeError && status !== undefined && status >= 400 && status < 500 && status !== 408;
}

export interface GenerationDeps {
  userId(): Promise<string | null>;
  pending: PendingGenerations;
  call(body: GenerationRequest, signal?: AbortSignal): Promise<InvokeResult<GenerationReply>>;
  findRow(userId: string, requestId: string, signal: AbortSignal): Promise<GenerationRow | null>;
  now(): number;
  sleep(ms: number, signal?: AbortSignal): Promise<void>;
}

function sleep(ms: number, signal?: AbortSignal): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(done, ms);
    signal?.addEventListener('abort', done, { once: true });
    function done() {
      clearTimeout(timer);
      signal?.removeEventListener('abort', done);
      resolve();
    }
  });
}

export const defaultGenerationDeps: GenerationDeps = {
  userId: async () => (await currentSession().catch(() => null))?.user.id ?? null,
  pending: pendingGenerations,
  call: (body, signal) =>
    invokeServerFunction<GenerationReply>(GENERATION_FUNCTION, { body, signal, timeoutMs: GENERATION_TIMEOUT_MS }),
  findRow: generationByRequestId,
  now: Date.now,
  sleep,
};

/**
 * Asks for the request's row until it is completed or failed, every 5 s for up to `limitMs`.
 * Null when the limit passes or the caller aborts first; a query that fails counts as no answer yet.
 */
export async function lookUpOutcome(
  userId: string,
  requestId: string,
  signal?: AbortSignal,
  limitMs = LOOKUP_LIMIT_MS,
  deps: Pick<GenerationDeps, 'findRow' | 'now' | 'sleep'> = defaultGenerationDeps,
): Promise<GenerationRow | null> {
  const deadline = deps.now() + limitMs;
  while (!signal?.aborted) {
    const query = AbortSignal.any([AbortSignal.timeout(LOOKUP_QUERY_LIMIT_MS), ...(signal ? [signal] : [])]);
    const row = await deps.findRow(userId, requestId, query).catch(() => null);
    if (row && generationState(row) !== 'unknown') return row;
    const left = deadline - deps.now();
    if (left <= 0 || signal?.aborted) return null;
    await deps.sleep(Math.min(LOOKUP_INTERVAL_MS, left), signal);
  }
  return null;
}

/** The reply that a completed row stands for. */
export function replyFromRow(row: GenerationRow): GenerationReply {
  return {
    audioUrl: row.resultUrl ?? undefined,
    generationId: row.id,
    duration: readFinite(row.metadata.duration),
    metadata: row.metadata,
    isDemo: row.metadata.isDemo === true,
    recovered: true,
  };
}

/** The outcome a looked-up row gives: the reply, a failure, or still unknown. */
export function outcomeOfRow(row: GenerationRow | null, requestId: string): InvokeResult<GenerationReply> {
  if (row && generationState(row) === 'completed') return { data: replyFromRow(row), error: null };
  if (row && generationState(row) === 'failed') {
    return {
      data: null,
      error: new GenerationError(row.errorMessage ?? GENERATION_MESSAGES.failed, 'failed', requestId),
    };
  }
  return {
    data: null,
    error: new GenerationError(GENERATION_MESSAGES.outcomeUnknown, 'outcome_unknown', requestId),
  };
}

/** One generation: recorded as pending, sent once, and on an ambiguous failure recovered by reading only. */
export async function invokeGeneration(
  request: GenerationRequest,
  signal?: AbortSignal,
  deps: GenerationDeps = defaultGenerationDeps,
): Promise<InvokeResult<GenerationReply>> {
  const userId = await deps.userId();
  if (!userId) return { data: null, error: new GenerationError(GENERATION_MESSAGES.signIn, 'signed_out') };
  const { requestId } = request;
  deps.pending.add({ userId, requestId, prompt: request.prompt, startedAt: deps.now() });

  const { data, error } = await deps.call(request, signal);
  if (!error && data && !data.error) {
    deps.pending.remove(requestId);
    return { data, error: null };
  }
  // Cancelling stops the waiting, not the work: the entry stays so the next visit finds the outcome.
  if (error && isAbortError(error)) return { data: null, error };
  if (!error && data?.error) {
    deps.pending.remove(requestId);
    return { data: null, error: new GenerationError(data.userMessage ?? data.error, data.code, requestId) };
  }
  const failure = error ?? new Error(GENERATION_MESSAGES.failed);
  if (isDefinite(failure)) {
    deps.pending.remove(requestId);
    const { code, status } = failure as { code?: string; status?: number };
    return { data: null, error: new GenerationError(failure.message, code, requestId, status) };
  }

  const outcome = outcomeOfRow(await lookUpOutcome(userId, requestId, signal, LOOKUP_LIMIT_MS, deps), requestId);
  if (signal?.aborted) return { data: null, error: new DOMException('The wait was cancelled.', 'AbortError') };
  if ((outcome.error as GenerationError | null)?.code !== 'outcome_unknown') deps.pending.remove(requestId);
  return outcome;
}
