import { describe, expect, it } from 'vitest';
import { createDiagnostics } from './diagnostics';
import type { Batch, Clock } from './pipeline';

/** A page's diagnostics with a hand-driven clock and a transport that keeps what it was given. */
function harness({ telemetryOff = false, failKeepalive = false } = {}) {
  let now = Date.parse('2026-12-14T12:00:00Z');
  const timers: { at: number; run: () => void }[] = [];
  const clock: Clock = {
    now: () => now,
    later: (run, ms) => {
      const timer = { at: now + ms, run };
      timers.push(timer);
      return () => void timers.splice(timers.indexOf(timer), 1);
    },
  };
  const posts: { batch: Batch; keepalive: boolean }[] = [];
  const beacons: { batch: Batch; accepted: boolean }[] = [];
  let acceptBeacons = true;
  const diagnostics = createDiagnostics({
    clock,
    telemetryOff,
    path: () => '/studio/0b5e6a1c-2f4d-4c8e-9a7b-1d2e3f4a5b6c/42',
    header: () => ({ sessionId: 's', appVersion: 'abc', platform: 'web', userAgent: 'test' }),
    transport: {
      post: async (body, keepalive) => {
        if (failKeepalive && keepalive) throw new TypeError('Failed to fetch');
        posts.push({ batch: JSON.parse(body) as Batch, keepalive });
      },
      beacon: (body) => {
        beacons.push({ batch: JSON.parse(body) as Batch, accepted: acceptBeacons });
        return acceptBeacons;
      },
    },
  });
  return {
    diagnostics,
    posts,
    beacons,
    refuseBeacons: () => void (acceptBeacons = false),
    advance: async (ms: number) => {
      now += ms;
      for (const timer of timers.filter((t) => t.at <= now)) {
        timers.splice(timers.indexOf(timer), 1);
        timer.run();
      }
      await new Promise((resolve) => setTimeout(resolve, 0));
    },
    /** Sends what is queued, after the batch in flight if there is one. */
    flush: async () => {
      await diagnostics.send();
      await diagnostics.send();
    },
    errors: () => posts.flatMap((p) => p.batch.errors),
    usage: () => posts.flatMap((p) => p.batch.usage),
  };
}

describe('error reports', () => {
  it('six identical errors in a minute make five records; the next different one carries suppressedSinceLast 1', async () => {
    const h = harness();
    for (let i = 0; i < 6; i++) h.diagnostics.reportError(new Error('Track could not load'));
    await h.advance(1000);
    h.diagnostics.reportError(new Error('Mixer failed'));
    await h.flush();
    const errors = h.errors();
    expect(errors.map((e) => e.message)).toEqual([
      ...Array(5).fill('Error: Track could not load'),
      'Error: Mixer failed',
    ]);
    expect(errors.slice(0, 5).every((e) => e.context === undefined)).toBe(true);
    expect(errors[5]?.context).toEqual({ suppressedSinceLast: 1 });
  });

  it('the window slides: a minute later the same fault is recorded again', async () => {
    const h = harness();
    for (let i = 0; i < 7; i++) h.diagnostics.reportError('flaky');
    await h.advance(60_000);
    h.diagnostics.reportError('flaky');
    await h.flush();
    expect(h.errors()).toHaveLength(6);
    expect(h.errors()[5]?.context).toEqual({ suppressedSinceLast: 2 });
  });

  it('a flood of different errors is capped at forty records a minute and the queue at sixty', async () => {
    const h = harness();
    for (let i = 0; i < 1000; i++)
      h.diagnostics.reportError(`fault at step ${'x'.repeat(i % 50)}${i}`, { operation: String(i) });
    await h.advance(8_000);
    await h.advance(8_000);
    expect(h.errors()).toHaveLength(40);
    expect(h.posts.every((p) => p.batch.errors.length + p.batch.usage.length <= 60)).toBe(true);
  });

  it('a context {prompt, trackCount} is sent as {trackCount}', async () => {
    const h = harness();
    h.diagnostics.reportError(new Error('Generation failed'), {
      context: { prompt: 'a sad song about my ex', trackCount: 3, lyrics: 'la la', nested: { text: 'chat', ok: true } },
    });
    await h.flush();
    expect(h.errors()[0]?.context).toEqual({ trackCount: 3, nested: { ok: true } });
  });

  it('records carry redacted texts, a normalised route and the record fields', async () => {
    const h = harness();
    const refreshToken = 'Xq3vN8rT2kLp9sWz4yBh7mCd';
    h.diagnostics.reportError(new Error(`Sign-in for ann@example.com failed: refresh_token=${refreshToken}`), {
      source: 'auth',
      severity: 'warning',
    });
    await h.flush();
    const [record] = h.errors();
    expect(record).toMatchObject({
      occurredAt: '2026-12-14T12:00:00.000Z',
      severity: 'warning',
      source: 'auth',
      message: 'Error: Sign-in for <email> failed: refresh_token=<redacted>',
      route: '/studio/:id/:n',
    });
    expect(record?.fingerprint).toMatch(/^[0-9a-f]{8}$/);
    expect(record?.stack?.split('\n').length).toBeLessThanOrEqual(7);
    expect(JSON.stringify(h.posts)).not.toContain(refreshToken);
    expect(h.posts[0]?.batch).toMatchObject({ sessionId: 's', appVersion: 'abc', platform: 'web', userAgent: 'test' });
  });

  it('a cyclic, huge or hostile value is reported as bounded data and never throws', async () => {
    const h = harness();
    const cyclic: Record<string, unknown> = { name: 'loop' };
    cyclic.self = cyclic;
    const hostile = {
      get broken(): never {
        throw new Error('getter');
      },
      toString(): never {
        throw new Error('toString');
      },
    };
    const huge = { rows: Array.from({ length: 100_000 }, (_, i) => ({ i, data: 'y'.repeat(100) })) };
    expect(() => {
      h.diagnostics.reportError(cyclic, { context: { cyclic, hostile, huge } });
      h.diagnostics.reportError(hostile);
      h.diagnostics.reportError('z'.repeat(1_000_000));
      h.diagnostics.reportError(Symbol('odd'));
    }).not.toThrow();
    await h.flush();
    const [first, second, long] = h.errors();
    expect(first?.message).toBe('{"name":"loop","self":{"name":"loop","self":{"name":"loop","self":"<nested>"}}}');
    expect(first?.context).toMatchObject({ hostile: { broken: '<threw>' }, huge: { rows: expect.any(Array) } });
    expect((first?.context?.huge as { rows: unknown[] }).rows).toHaveLength(20);
    expect(second?.message).toBe('{"broken":"<threw>","toString":"function"}');
    expect(long?.message.length).toBeLessThanOrEqual(501);
    expect(JSON.stringify(h.posts).length).toBeLessThan(50_000);
  });

  it('with "qv_telemetry_off" nothing is recorded or sent', async () => {
    const h = harness({ telemetryOff: true });
    h.diagnostics.reportError(new Error('x'), { severity: 'fatal' });
    h.diagnostics.captureError(new Error('y'));
    h.diagnostics.setAnalyticsEnabled(true);
    h.diagnostics.trackUsage('page_view');
    await h.advance(10_000);
    expect(h.posts).toEqual([]);
    expect(h.diagnostics.recentErrors()).toEqual([]);
  });
});

describe('sending', () => {
  it('waits eight seconds, or sends at once for a fatal error or fifteen entries', async () => {
    const h = harness();
    h.diagnostics.reportError('one');
    await h.advance(7_999);
    expect(h.posts).toHaveLength(0);
    await h.advance(1);
    expect(h.posts).toHaveLength(1);
    h.diagnostics.reportError('fatal', { severity: 'fatal' });
    await h.advance(0);
    expect(h.posts).toHaveLength(2);
    for (let i = 0; i < 15; i++) h.diagnostics.reportError('many', { operation: `op${i}` });
    await h.advance(0);
    expect(h.posts).toHaveLength(3);
    expect(h.posts[2]?.batch.errors).toHaveLength(15);
  });

  it('a refused keep-alive post is sent again as an ordinary one, and keep-alive stays off', async () => {
    const h = harness({ failKeepalive: true });
    h.diagnostics.reportError('first');
    await h.flush();
    h.diagnostics.reportError('second');
    await h.flush();
    expect(h.posts.map((p) => [p.batch.errors[0]?.message, p.keepalive])).toEqual([
      ['first', false],
      ['second', false],
    ]);
  });

  it('a hidden page sends by beacon; a refused beacon is followed by the last five, bare', async () => {
    const h = harness();
    h.diagnostics.reportError(new Error('kept'), { context: { n: 1 } });
    h.diagnostics.sendByBeacon();
    expect(h.beacons[0]?.batch.errors[0]).toMatchObject({ context: { n: 1 }, stack: expect.any(String) });
    h.refuseBeacons();
    const faults = ['alpha', 'bravo', 'charlie', 'delta', 'echo', 'foxtrot', 'golf', 'hotel'];
    for (const [i, fault] of faults.entries()) h.diagnostics.reportError(new Error(fault), { context: { n: i } });
    h.diagnostics.sendByBeacon();
    const [, refused, fallback] = h.beacons;
    expect(refused?.batch.errors).toHaveLength(8);
    expect(fallback?.batch.errors).toEqual(
      faults.slice(3).map((fault) => ({
        occurredAt: '2026-12-14T12:00:00.000Z',
        fingerprint: expect.stringMatching(/^[0-9a-f]{8}$/),
        severity: 'error',
        source: 'app',
        message: `Error: ${fault}`,
        route: '/studio/:id/:n',
      })),
    );
    h.diagnostics.sendByBeacon();
    expect(h.beacons).toHaveLength(3);
    expect(h.posts).toHaveLength(0);
  });
});

describe('usage events', () => {
  it('wait until consent is known: declined → errors sent, usage not', async () => {
    const h = harness();
    h.diagnostics.trackUsage('page_view');
    h.diagnostics.setAnalyticsEnabled(false);
    h.diagnostics.trackUsage('generate_started', { seconds: 30, prompt: 'secret idea' });
    h.diagnostics.reportError(new Error('still reported'));
    await h.advance(8_000);
    expect(h.usage()).toEqual([]);
    expect(h.errors().map((e) => e.message)).toEqual(['Error: still reported']);
  });

  it('held until consent, then sent with the page and metadata they were recorded with', async () => {
    const h = harness();
    h.diagnostics.trackUsage('page_view');
    await h.advance(8_000);
    expect(h.posts).toEqual([]);
    expect(h.diagnostics.usageState).toBe('pending');
    h.diagnostics.setAnalyticsEnabled(true);
    const elapsed = h.diagnostics.startTimedUsage('generate_started', { seconds: 30, prompt: 'x', instrumental: true });
    await h.advance(1234.7);
    expect(elapsed()).toBe(1234);
    await h.flush();
    expect(h.usage()).toEqual([
      { occurredAt: '2026-12-14T12:00:00.000Z', eventType: 'page_view', pagePath: '/studio/:id/:n' },
      {
        occurredAt: '2026-12-14T12:00:08.000Z',
        eventType: 'generate_started',
        pagePath: '/studio/:id/:n',
        metadata: { seconds: 30, instrumental: true },
      },
    ]);
  });
});

describe('captureError', () => {
  const cases: [what: string, error: unknown, captured: boolean][] = [
    ['an ordinary error', new TypeError('x is undefined'), true],
    ['a wallet extension', new TypeError('Cannot redefine property: ethereum'), false],
    ['MetaMask', 'Failed to connect to MetaMask', false],
    ['a cross-origin script error', 'Script error.', false],
    ['an extension context', new Error('Extension context invalidated.'), false],
    ['an empty message', '', false],
    [
      'a stack that starts in an extension',
      Object.assign(new Error('boom'), { stack: 'Error: boom\n    at x (chrome-extension://abc/content.js:1:2)' }),
      false,
    ],
  ];
  it.each(cases)('%s → captured: %s', async (_what, error, captured) => {
    const h = harness();
    h.diagnostics.captureError(error, 'window');
    await h.flush();
    expect(h.errors()).toHaveLength(captured ? 1 : 0);
    expect(h.diagnostics.recentErrors()).toHaveLength(captured ? 1 : 0);
  });

  it('chooses the severity: stale page code is a warning, a render error fatal', async () => {
    const h = harness();
    h.diagnostics.captureError(new TypeError('Failed to fetch dynamically imported module: /assets/x.js'), 'promise');
    h.diagnostics.captureError(new Error('render'), 'boundary', { componentStack: 'at Page' });
    h.diagnostics.captureError(new Error('plain'), 'window');
    await h.flush();
    expect(h.errors().map((e) => [e.severity, e.context])).toEqual([
      ['warning', { staleChunk: true }],
      ['fatal', { componentStack: 'at Page' }],
      ['error', undefined],
    ]);
  });

  it('keeps the ten newest errors, newest first, redacted', () => {
    const h = harness();
    for (let i = 0; i < 12; i++) h.diagnostics.captureError(new Error(`fault ${i} for bo@example.org`), 'app');
    expect(h.diagnostics.recentErrors(20).map((e) => e.message)).toEqual(
      Array.from({ length: 10 }, (_, i) => `Error: fault ${11 - i} for <email>`),
    );
    expect(h.diagnostics.recentErrors()).toHaveLength(3);
  });
});

describe('agent diagnostics', () => {
  it('go through the same redaction and sanitising as every report', async () => {
    const h = harness();
    h.diagnostics.reportAgentDiagnostic('empty_reply', 'Reply for cy@example.net had no text', {
      text: 'the whole chat',
      lyrics: 'verse',
      tools: 2,
    });
    await h.flush();
    expect(h.errors()[0]).toMatchObject({
      source: 'agent',
      operation: 'agent.empty_reply',
      severity: 'warning',
      message: 'Reply for <email> had no text',
      context: { tools: 2 },
    });
  });
});
