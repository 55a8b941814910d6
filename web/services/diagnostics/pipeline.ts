import { createRateLimiter, REPORT_LIMITS, type RateLimits } from './rateLimiter';

/**
 * The report queue: rate-limited records, sent in batches to the "log-events" function, at once
 * for a fatal error or a full queue, else a few seconds later; whatever is queued when the page
 * goes away leaves as a beacon. Sending never throws and never waits on the page.
 */

export type Severity = 'warning' | 'error' | 'fatal';

export interface ErrorRecord {
  occurredAt: string;
  fingerprint: string;
  severity: Severity;
  source: string;
  operation?: string;
  message: string;
  stack?: string;
  route?: string;
  context?: Record<string, unknown>;
}

export interface UsageRecord {
  occurredAt: string;
  eventType: string;
  pagePath: string;
  metadata?: Record<string, unknown>;
}

export type QueueEntry = { kind: 'error'; record: ErrorRecord } | { kind: 'usage'; record: UsageRecord };

export interface BatchHeader {
  sessionId: string;
  appVersion: string;
  platform: 'desktop' | 'web';
  userAgent: string;
}

export interface Batch extends BatchHeader {
  errors: ErrorRecord[];
  usage: UsageRecord[];
}

export interface Transport {
  /** Posts a batch as JSON; rejects when the request fails (the reply's status is not looked at). */
  post(body: string, keepalive: boolean): Promise<void>;
  /** Hands a body to the browser's beacon; false when the browser refuses it. */
  beacon(body: string): boolean;
}

export interface Clock {
  now(): number;
  /** Runs `run` after `ms`; returns a cancel function. */
  later(run: () => void, ms: number): () => void;
}

export const realClock: Clock = {
  now: () => Date.now(),
  later: (run, ms) => {
    const timer = setTimeout(run, ms);
    return () => clearTimeout(timer);
  },
};

export interface PipelineOptions {
  transport: Transport;
  header: () => BatchHeader;
  clock?: Clock;
  limits?: RateLimits;
}

const MAX_QUEUE = 60;
const SEND_AT_ONCE = 15;
const SEND_DELAY_MS = 8_000;
const BEACON_FALLBACK_ENTRIES = 5;

export function createPipeline({ transport, header, clock = realClock, limits = REPORT_LIMITS }: PipelineOptions) {
  const limiter = createRateLimiter(limits);
  let queue: QueueEntry[] = [];
  let suppressed = 0;
  let cancelScheduled: (() => void) | undefined;
  let sending: Promise<void> | undefined;
  let keepalive = true;

  const body = (entries: QueueEntry[]): string => {
    const batch: Batch = {
      ...header(),
      errors: entries.flatMap((e) => (e.kind === 'error' ? [e.record] : [])),
      usage: entries.flatMap((e) => (e.kind === 'usage' ? [e.record] : [])),
    };
    return JSON.stringify(batch);
  };

  async function post(text: string): Promise<void> {
    if (!keepalive) return transport.post(text, false);
    try {
      await transport.post(text, true);
    } catch {
      // Some browsers refuse keep-alive requests (size, count); an ordinary one may still go.
      await transport.post(text, false);
      keepalive = false;
    }
  }

  async function send(): Promise<void> {
    if (sending) return sending;
    cancelScheduled?.();
    cancelScheduled = undefined;
    if (queue.length === 0) return;
    const entries = queue;
    queue = [];
    sending = post(body(entries))
      .catch(() => undefined)
      .finally(() => {
        sending = undefined;
        // Records queued while this batch was in flight go with the next one.
        if (queue.length > 0) scheduleSend();
      });
    return sending;
  }

  function scheduleSend(): void {
    cancelScheduled ??= clock.later(() => {
      cancelScheduled = undefined;
      void send();
    }, SEND_DELAY_MS);
  }

  function enqueue(entry: QueueEntry, urgent: boolean): void {
    queue.push(entry);
    if (queue.length > MAX_QUEUE) queue = queue.slice(-MAX_QUEUE);
    if (urgent || queue.length >= SEND_AT_ONCE) void send();
    else scheduleSend();
  }

  /** Counts the record against the limits; when refused, it counts as one suppression. */
  function admit(key: string): boolean {
    if (limiter.allow(key, clock.now())) return true;
    suppressed++;
    return false;
  }

  return {
    submitError(record: ErrorRecord): void {
      if (!admit(record.fingerprint)) return;
      if (suppressed > 0) {
        record = { ...record, context: { ...record.context, suppressedSinceLast: suppressed } };
        suppressed = 0;
      }
      enqueue({ kind: 'error', record }, record.severity === 'fatal');
    },
    submitUsage(record: UsageRecord): void {
      if (admit(`usage:${record.eventType}`)) enqueue({ kind: 'usage', record }, false);
    },
    send,
    /** For a page being hidden or closed: no headers, no waiting, and a smaller second try. */
    sendByBeacon(): void {
      cancelScheduled?.();
      cancelScheduled = undefined;
      if (queue.length === 0) return;
      const entries = queue;
      queue = [];
      if (transport.beacon(body(entries))) return;
      const last = entries.slice(-BEACON_FALLBACK_ENTRIES).map((entry): QueueEntry => {
        if (entry.kind === 'usage') return entry;
        const record = { ...entry.record };
        delete record.stack;
        delete record.context;
        return { kind: 'error', record };
      });
      transport.beacon(body(last));
    },
    get queued(): readonly QueueEntry[] {
      return queue;
    },
  };
}

export type Pipeline = ReturnType<typeof createPipeline>;
