import { describe, expect, it } from 'vitest';
import { InvokeError, InvokeTimeoutError, NetworkUnavailableError } from '../backend/errors';
import type { GenerationRow } from '../backend/generations';
import {
  GENERATION_MESSAGES,
  invokeGeneration,
  lookUpOutcome,
  type GenerationDeps,
  type GenerationReply,
  type GenerationError,
} from './invokeGeneration';
import { createPendingGenerations } from './pendingGenerations';
import { soundEffectRequest } from './request';

/** A clock that only moves when the code under test sleeps, and a backend whose row appears at a given time. */
function harness(options: {
  reply: { data: GenerationReply | null; error: Error | null };
  row?: (atMs: number) => Partial<GenerationRow> | null;
  user?: string | null;
}) {
  let clock = 1_000_000;
  const start = clock;
  const values = new Map<string, string>();
  const calls: unknown[] = [];
  const lookups: number[] = [];
  const pending = createPendingGenerations(
    () => ({ getItem: (k) => values.get(k) ?? null, setItem: (k, v) => void values.set(k, v) }),
    () => clock,
  );
  const deps: GenerationDeps = {
    userId: async () => (options.user === undefined ? 'u1' : options.user),
    pending,
    call: async (body) => {
      calls.push(body);
      return options.reply;
    },
    findRow: async () => {
      lookups.push(clock - start);
      const row = options.row?.(clock - start);
      return row
        ? ({ id: 'g1', status: 'pending', resultUrl: null, errorMessage: null, metadata: {}, ...row } as GenerationRow)
        : null;
    },
    now: () => clock,
    sleep: async (ms) => void (clock += ms),
  };
  return { deps, calls, lookups, pending: () => pending.read('u1') };
}

const request = soundEffectRequest('thunder', 5, 'req-1');

describe('invokeGeneration', () => {
  it('a time-out whose row completes 30 s later comes back recovered, with one request sent', async () => {
    const h = harness({
      reply: { data: null, error: new InvokeTimeoutError('elevenlabs-music', 300_000) },
      row: (at) =>
        at >= 30_000
          ? {
              status: 'completed',
              resultUrl: 'http://b/storage/v1/object/public/audio/x.mp3',
              metadata: { duration: 5 },
            }
          : { status: 'generating' },
    });
    const { data, error } = await invokeGeneration(request, undefined, h.deps);
    expect(error).toBeNull();
    expect(data).toMatchObject({
      audioUrl: 'http://b/storage/v1/object/public/audio/x.mp3',
      generationId: 'g1',
      duration: 5,
      recovered: true,
    });
    expect(h.calls).toHaveLength(1);
    expect(h.lookups).toEqual([0, 5_000, 10_000, 15_000, 20_000, 25_000, 30_000]);
    expect(h.pending()).toEqual([]);
  });

  it.each([
    ['a 402', new InvokeError('Service quota exceeded: credits depleted', 'elevenlabs-music', 402)],
    ['a 429', new InvokeError('rate limit', 'elevenlabs-music', 429)],
    ['a 400', new InvokeError('duration must be a number', 'elevenlabs-music', 400)],
    ['a 401', new InvokeError('Invalid JWT', 'elevenlabs-music', 401)],
    ['a safety rejection', new InvokeError('Prompt refused', 'elevenlabs-music', 422, 'safety_rejection')],
  ])('%s is shown at once: no lookup, nothing left pending', async (_, failure) => {
    const h = harness({ reply: { data: null, error: failure } });
    const { error } = await invokeGeneration(request, undefined, h.deps);
    expect(error?.message).toBe(failure.message);
    expect((error as GenerationError).status).toBe(failure.status);
    expect(h.lookups).toEqual([]);
    expect(h.pending()).toEqual([]);
  });

  it('an error inside a successful reply fails at once with its message and code', async () => {
    const h = harness({
      reply: { data: { error: 'Lyrics are not supported', code: 'lyrics_unsupported' }, error: null },
    });
    const { error } = await invokeGeneration(request, undefined, h.deps);
    expect(error).toMatchObject({ message: 'Lyrics are not supported', code: 'lyrics_unsupported' });
    expect(h.lookups).toEqual([]);
    expect(h.pending()).toEqual([]);
  });

  it('a network failure whose row failed shows the row error and leaves nothing pending', async () => {
    const h = harness({
      reply: { data: null, error: new NetworkUnavailableError(false, 'Failed to fetch') },
      row: () => ({ status: 'failed', errorMessage: 'The generator ran out of memory' }),
    });
    const { error } = await invokeGeneration(request, undefined, h.deps);
    expect(error?.message).toBe('The generator ran out of memory');
    expect(h.pending()).toEqual([]);
  });

  it('a 5xx with no row after three minutes stays pending as outcome_unknown', async () => {
    const h = harness({ reply: { data: null, error: new InvokeError('Bad gateway', 'elevenlabs-music', 502) } });
    const { error } = await invokeGeneration(request, undefined, h.deps);
    expect(error).toMatchObject({
      code: 'outcome_unknown',
      message: GENERATION_MESSAGES.outcomeUnknown,
      requestId: 'req-1',
    });
    expect(h.lookups.at(-1)).toBe(180_000);
    expect(h.pending().map((p) => p.requestId)).toEqual(['req-1']);
    expect(h.calls).toHaveLength(1);
  });

  it('a cancelled wait keeps the entry for the next visit; success removes it', async () => {
    const aborted = harness({ reply: { data: null, error: new DOMException('stop', 'AbortError') } });
    expect((await invokeGeneration(request, undefined, aborted.deps)).error?.name).toBe('AbortError');
    expect(aborted.pending()).toHaveLength(1);

    const ok = harness({ reply: { data: { audioUrl: 'http://b/a.mp3', generationId: 'g2' }, error: null } });
    expect((await invokeGeneration(request, undefined, ok.deps)).data?.generationId).toBe('g2');
    expect(ok.pending()).toEqual([]);
  });

  it('without a user it fails before anything is recorded or sent', async () => {
    const h = harness({ reply: { data: {}, error: null }, user: null });
    expect((await invokeGeneration(request, undefined, h.deps)).error?.message).toBe(GENERATION_MESSAGES.signIn);
    expect(h.calls).toEqual([]);
    expect(h.pending()).toEqual([]);
  });
});

describe('lookUpOutcome', () => {
  it('stops with no answer when the caller aborts, and counts a failing query as no answer yet', async () => {
    const controller = new AbortController();
    const h = harness({ reply: { data: null, error: null } });
    let queries = 0;
    const deps = {
      ...h.deps,
      findRow: async () => {
        if (++queries === 2) controller.abort();
        throw new Error('offline');
      },
    };
    expect(await lookUpOutcome('u1', 'req-1', controller.signal, 180_000, deps)).toBeNull();
    expect(queries).toBe(2);
  });
});
