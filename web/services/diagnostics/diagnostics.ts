import { describeError } from './describe';
import { fingerprint } from './fingerprint';
import { createPipeline, realClock, type PipelineOptions, type Severity, type UsageRecord } from './pipeline';
import { cut, normalizePath, redactText, sanitize } from './redaction';

/**
 * Errors and usage events of one page, as the rest of the interface records them: built into
 * redacted, fingerprinted records and handed to the report queue. No function here ever throws
 * into its caller.
 */

export interface ReportOptions {
  source?: string;
  operation?: string;
  severity?: Severity;
  context?: Record<string, unknown>;
}

export interface RecentError {
  at: string;
  message: string;
  source: string;
  stack?: string;
}

export interface DiagnosticsOptions extends PipelineOptions {
  /** "qv_telemetry_off": nothing is recorded or sent. */
  telemetryOff?: boolean;
  /** The page's current path. */
  path: () => string;
}

const RECENT_LIMIT = 10;
const HELD_USAGE_LIMIT = 20;
const STACK_LINES = 7;
const STACK_LIMIT = 2000;

const STALE_CODE = [
  'failed to fetch dynamically imported module',
  'error loading dynamically imported module',
  'importing a module script failed',
  'unable to preload css',
];

export function isStaleCodeMessage(message: string): boolean {
  const lower = message.toLowerCase();
  return STALE_CODE.some((pattern) => lower.includes(pattern));
}

/** Failures that browser extensions and injected wallets raise in our page, not ours to fix. */
const NOISE = [
  /cannot redefine property:\s*(ethereum|solana|tron|bitkeep)/i,
  /failed to connect to metamask/i,
  /provider is disconnected from all chains/i,
  /window message "chrome: call method" timed out/i,
  /^\s*script error\.?\s*$/i,
  /extension context invalidated/i,
];

export const EXTENSION_ADDRESS =
  /(chrome-extension|moz-extension|safari-extension|safari-web-extension|webkit-masked-url):\/\//i;

function firstFrameInExtension(stack: string | undefined): boolean {
  const frame = stack?.split('\n').find((line) => line.trim().startsWith('at ') || line.includes('@'));
  return frame !== undefined && EXTENSION_ADDRESS.test(frame);
}

function stackText(stack: string): string {
  const text = stack
    .split('\n')
    .slice(0, STACK_LINES)
    .map((line) => redactText(line.trim(), 200))
    .join('\n');
  return cut(text, STACK_LIMIT);
}

function contextOf(value: unknown): Record<string, unknown> | undefined {
  const clean = sanitize(value);
  return typeof clean === 'object' && clean !== null && !Array.isArray(clean)
    ? (clean as Record<string, unknown>)
    : undefined;
}

export function createDiagnostics(options: DiagnosticsOptions) {
  const { telemetryOff = false, path } = options;
  const clock = options.clock ?? realClock;
  const pipeline = createPipeline(options);
  const recent: RecentError[] = [];
  // Usage waits until the user's consent and opt-out are known; unset consent is not consent.
  let usage: 'pending' | 'on' | 'off' = 'pending';
  let held: UsageRecord[] = [];
  const occurredAt = () => new Date(clock.now()).toISOString();

  function reportError(error: unknown, { source = 'app', operation, severity = 'error', context }: ReportOptions = {}) {
    if (telemetryOff) return;
    try {
      const described = describeError(error);
      const message = redactText(described.message, 500);
      if (!message) return;
      const stack = described.stack ? stackText(described.stack) : undefined;
      const clean = contextOf(context);
      pipeline.submitError({
        occurredAt: occurredAt(),
        fingerprint: fingerprint(source, operation, message, stack),
        severity,
        source,
        ...(operation ? { operation } : {}),
        message,
        ...(stack ? { stack } : {}),
        route: normalizePath(path()),
        ...(clean ? { context: clean } : {}),
      });
    } catch {
      // Reporting never disturbs the caller.
    }
  }

  function captureError(error: unknown, source = 'app', context?: Record<string, unknown>): void {
    if (telemetryOff) return;
    try {
      const { message, stack } = describeError(error, 6);
      if (!message.trim() || NOISE.some((pattern) => pattern.test(message)) || firstFrameInExtension(stack)) return;
      recent.push({
        at: occurredAt(),
        message: redactText(message, 300),
        source,
        ...(stack ? { stack: redactText(stack, 600) } : {}),
      });
      if (recent.length > RECENT_LIMIT) recent.shift();
      const stale = isStaleCodeMessage(message);
      reportError(error, {
        source,
        severity: stale ? 'warning' : source === 'boundary' ? 'fatal' : 'error',
        context: stale ? { ...context, staleChunk: true } : context,
      });
    } catch {
      // As above: capture is the last resort and must not fail itself.
    }
  }

  function trackUsage(eventType: string, metadata?: Record<string, unknown>): void {
    if (telemetryOff || usage === 'off') return;
    try {
      const clean = contextOf(metadata);
      const record: UsageRecord = {
        occurredAt: occurredAt(),
        eventType,
        pagePath: normalizePath(path()),
        ...(clean ? { metadata: clean } : {}),
      };
      if (usage === 'on') pipeline.submitUsage(record);
      else held = [...held, record].slice(-HELD_USAGE_LIMIT);
    } catch {
      // Usage counts are the least important thing on the page.
    }
  }

  return {
    reportError,
    captureError,
    trackUsage,
    /** Records the start event; the returned function gives the whole milliseconds since. */
    startTimedUsage(eventType: string, metadata?: Record<string, unknown>): () => number {
      const started = clock.now();
      trackUsage(eventType, metadata);
      return () => Math.floor(clock.now() - started);
    },
    /** The newest `n` captured errors, newest first. */
    recentErrors(n = 3): RecentError[] {
      return recent.slice(-n).reverse();
    },
    /** Usage events on or off; events recorded while the answer was unknown go or are dropped now. */
    setAnalyticsEnabled(on: boolean): void {
      usage = on ? 'on' : 'off';
      const waiting = held;
      held = [];
      if (on) for (const record of waiting) pipeline.submitUsage(record);
    },
    get usageState(): 'pending' | 'on' | 'off' {
      return usage;
    },
    /** The agent's diagnostics, redacted and sanitised like every other report: chat text never leaves. */
    reportAgentDiagnostic(
      event: string,
      message: string,
      context?: Record<string, unknown>,
      severity: Severity = 'warning',
    ): void {
      if (telemetryOff) return;
      try {
        const operation = `agent.${event}`;
        const text = redactText(message, 500);
        const clean = contextOf(context);
        pipeline.submitError({
          occurredAt: occurredAt(),
          fingerprint: fingerprint('agent', operation, text),
          severity,
          source: 'agent',
          operation,
          message: text,
          route: normalizePath(path()),
          ...(clean ? { context: clean } : {}),
        });
      } catch {
        // As reportError.
      }
    },
    send: () => pipeline.send(),
    sendByBeacon: () => pipeline.sendByBeacon(),
  };
}

export type Diagnostics = ReturnType<typeof createDiagnostics>;
