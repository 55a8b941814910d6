import { currentBackendConfig, currentSession, setInvokeFailureReporter, type InvokeFailure } from '../backend';
import { fetchAnalyticsOptOut, saveAnalyticsOptOut } from '../backend/preferences';
import { liveConnection } from '../backend/realtime';
import { feedback } from '../feedback';
import { platformTag } from '../native/shellBridge';
import { windowErrorCapture } from './capture';
import { readConsent, usageAllowed } from './consent';
import { createConnectionWatch } from './connection';
import { createDiagnostics, type Diagnostics, type ReportOptions } from './diagnostics';
import { HELP_TOPICS, helpTopic, openHelp } from './help';
import { buildSignature, createVersionWatch } from './newVersion';
import { loadPageCode } from './pageCode';
import type { BatchHeader, Transport } from './pipeline';

/**
 * The diagnostics of this page: one report queue, one new-version mark and one connection watch,
 * wired to the browser (storage, fetch, beacons, window events). `installDiagnostics` runs once at
 * start, before the interface is drawn.
 */

declare const __QUORVALE_REVISION__: string;

const SESSION_KEY = 'qv_telemetry_session';
const TELEMETRY_OFF_KEY = 'qv_telemetry_off';

function telemetrySessionId(): string {
  try {
    const stored = sessionStorage.getItem(SESSION_KEY);
    if (stored) return stored;
  } catch {
    // Without session storage the id lives in memory for this page only.
  }
  const id =
    typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function'
      ? crypto.randomUUID()
      : `s-${Math.random().toString(36).slice(2)}-${Date.now().toString(36)}`;
  try {
    sessionStorage.setItem(SESSION_KEY, id);
  } catch {
    // As above.
  }
  return id;
}

let sessionId: string | undefined;

function batchHeader(): BatchHeader {
  sessionId ??= telemetrySessionId();
  return {
    sessionId,
    appVersion: __QUORVALE_REVISION__,
    platform: platformTag(),
    userAgent: navigator.userAgent.slice(0, 300),
  };
}

const logEventsAddress = () => `${currentBackendConfig().url}/functions/v1/log-events`;

const browserTransport: Transport = {
  async post(body, keepalive) {
    const { publicKey } = currentBackendConfig();
    const session = await currentSession().catch(() => null);
    await fetch(logEventsAddress(), {
      method: 'POST',
      keepalive,
      headers: {
        'Content-Type': 'application/json',
        apikey: publicKey,
        ...(session ? { Authorization: `Bearer ${session.access_token}` } : {}),
      },
      body,
    });
  },
  beacon: (body) => typeof navigator.sendBeacon === 'function' && navigator.sendBeacon(logEventsAddress(), body),
};

function readTelemetryOff(): boolean {
  try {
    return localStorage.getItem(TELEMETRY_OFF_KEY) === '1';
  } catch {
    return false;
  }
}

let page: Diagnostics | undefined;

/** The page's diagnostics, created on first use ("qv_telemetry_off" is read then, once). */
export function diagnostics(): Diagnostics {
  page ??= createDiagnostics({
    transport: browserTransport,
    header: batchHeader,
    telemetryOff: readTelemetryOff(),
    path: () => location.pathname,
  });
  return page;
}

export const reportError = (error: unknown, options?: ReportOptions) => diagnostics().reportError(error, options);
export const captureError = (error: unknown, source?: string, context?: Record<string, unknown>) =>
  diagnostics().captureError(error, source, context);
export const trackUsage = (eventType: string, metadata?: Record<string, unknown>) =>
  diagnostics().trackUsage(eventType, metadata);
export const startTimedUsage = (eventType: string, metadata?: Record<string, unknown>) =>
  diagnostics().startTimedUsage(eventType, metadata);
export const recentErrors = (n?: number) => diagnostics().recentErrors(n);
export const setAnalyticsEnabled = (on: boolean) => diagnostics().setAnalyticsEnabled(on);
export const reportAgentDiagnostic = (
  event: string,
  message: string,
  context?: Record<string, unknown>,
  severity?: 'warning' | 'error' | 'fatal',
) => diagnostics().reportAgentDiagnostic(event, message, context, severity);

/**
 * Usage events for whoever is signed in (or nobody): on only with consent given and no opt-out;
 * while either is unknown they wait; a failing look at the opt-out turns them off.
 */
export async function applyAnalyticsPreference(userId: string | undefined): Promise<void> {
  let optOut: boolean | undefined = false;
  if (userId) {
    try {
      optOut = await fetchAnalyticsOptOut(userId);
    } catch {
      setAnalyticsEnabled(false);
      return;
    }
  }
  const allowed = usageAllowed(readConsent(), optOut);
  if (allowed !== undefined) setAnalyticsEnabled(allowed);
}

/**
 * The settings switch: applied at once, then stored; when storing fails the previous value is
 * put back and the error travels to the caller.
 */
export async function storeAnalyticsChoice(userId: string, share: boolean): Promise<void> {
  const before = diagnostics().usageState;
  const allowed = usageAllowed(readConsent(), !share);
  if (allowed !== undefined) setAnalyticsEnabled(allowed);
  try {
    await saveAnalyticsOptOut(userId, !share);
  } catch (error) {
    if (before !== 'pending') setAnalyticsEnabled(before === 'on');
    throw error;
  }
}

/** What the settings page shows and copies for support: this page's build, platform and session. */
export function diagnosticsSummary() {
  return { ...batchHeader(), telemetryOff: readTelemetryOff(), usage: diagnostics().usageState };
}

export interface ErrorHelpOptions {
  topic?: string;
  description?: string;
  error?: unknown;
  /** False: show the notice without reporting it. */
  report?: boolean;
  context?: Record<string, unknown>;
  id?: string;
  actionLabel?: string;
  onAction?: () => void;
}

let noticeCount = 0;

/** An error notice with a help action for its kind of failure; reported unless asked not to. Returns its id. */
export function showErrorWithHelp(title: string, options: ErrorHelpOptions = {}): string {
  const topic = helpTopic(options.topic);
  const { error } = options;
  const description =
    options.description ?? (error instanceof Error ? error.message : typeof error === 'string' ? error : undefined);
  if (options.report !== false) {
    reportError(error ?? title, { source: 'operation', operation: title, context: { topic, ...options.context } });
  }
  const id = options.id ?? `error-help-${++noticeCount}`;
  feedback.notify({
    kind: 'error',
    title,
    ...(description ? { description } : {}),
    durationMs: 8_000,
    id,
    action: {
      label: options.actionLabel ?? HELP_TOPICS[topic].label,
      onClick: options.onAction ?? (() => openHelp(topic, title)),
    },
  });
  return id;
}

/** Server-function failures: reported, and shown with help when the caller asked for a notice. */
function reportInvokeFailure({ error, functionName, severity, context, toast }: InvokeFailure): void {
  reportError(error, { source: 'invoke', operation: functionName, severity, context });
  if (toast) showErrorWithHelp(toast.title, { topic: toast.topic, error, report: false });
}

/** The deployed index.html's script paths, fetched past every cache. */
async function deployedScripts(): Promise<string[]> {
  const response = await fetch(`/index.html?_v=${Date.now()}`, {
    cache: 'no-store',
    credentials: 'omit',
    headers: { Accept: 'text/html' },
  });
  const html = await response.text();
  const document = new DOMParser().parseFromString(html, 'text/html');
  return [...document.querySelectorAll('script[src]')].map(
    (script) => new URL(script.getAttribute('src') ?? '', location.origin).pathname,
  );
}

function runningScripts(): string[] {
  return [...document.querySelectorAll('script[type="module"][src]')].map(
    (script) => new URL((script as HTMLScriptElement).src, location.origin).pathname,
  );
}

export const versionWatch = createVersionWatch({
  runningSignature: () => buildSignature(runningScripts()),
  deployedScripts,
});

export const connectionWatch = createConnectionWatch({ probe: liveConnection });

/** A routed page's code, loaded with recovery from a deployment that replaced it. */
export function loadPage<M>(name: string, load: () => Promise<M>): Promise<M> {
  return loadPageCode(name, load, {
    sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
    storage: sessionStorage,
    userAgent: navigator.userAgent,
    now: Date.now,
    reload: () => location.reload(),
    markNewVersion: versionWatch.markAvailable,
  });
}

const VERSION_FIRST_CHECK_MS = 15_000;
const VERSION_CHECK_EVERY_MS = 600_000;

let installed = false;

/** Hooks the page: reports leave when it hides, uncaught failures are captured, checks start. */
export function installDiagnostics(): void {
  if (installed) return;
  installed = true;
  const pipeline = diagnostics();
  const flush = () => pipeline.sendByBeacon();
  window.addEventListener('pagehide', flush);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') flush();
    else void versionWatch.check();
  });

  window.addEventListener('error', (event) => {
    const captured = windowErrorCapture(event, location.origin);
    if (captured) captureError(captured.error, 'window', captured.context);
  });
  window.addEventListener('unhandledrejection', (event) => captureError(event.reason, 'promise'));
  window.addEventListener('app:error', (event) => {
    const { error, errorInfo } = ((event as CustomEvent).detail ?? {}) as {
      error?: unknown;
      errorInfo?: { componentStack?: string | null };
    };
    const componentStack = errorInfo?.componentStack?.split('\n').slice(0, 8).join('\n');
    captureError(
      error ?? 'The interface could not be drawn.',
      'boundary',
      componentStack ? { componentStack } : undefined,
    );
  });
  setInvokeFailureReporter(reportInvokeFailure);

  setTimeout(() => void versionWatch.check(), VERSION_FIRST_CHECK_MS);
  setInterval(() => void versionWatch.check(), VERSION_CHECK_EVERY_MS);
  window.addEventListener('online', () => void versionWatch.check());
  connectionWatch.start();
}
