import { feedback } from '../feedback';
import { backendClient } from './client';
import {
  InvokeError,
  InvokeTimeoutError,
  isAbortError,
  isNetworkFailureMessage,
  NetworkUnavailableError,
} from './errors';

export const DEFAULT_INVOKE_TIMEOUT_MS = 120_000;
export const GENERATION_TIMEOUT_MS = 300_000;

const BODY_MESSAGE_LIMIT = 500;
const UNDERLYING_LIMIT = 200;

export interface InvokeOptions {
  body?: unknown;
  signal?: AbortSignal;
  timeoutMs?: number;
  /** When given, a failure is also shown as an error notice with this title. */
  toast?: string | { title: string; topic?: string };
  headers?: Record<string, string>;
}

export interface InvokeResult<T> {
  data: T | null;
  error: Error | null;
}

export interface InvokeFailure {
  error: Error;
  functionName: string;
  severity: 'warning' | 'error';
  context: {
    functionName: string;
    durationMs: number;
    timedOut: boolean;
    timeoutMs: number;
    code: string | undefined;
    online: boolean;
    backgrounded: boolean;
    underlying?: string;
  };
  /** The notice the caller asked for, with the help topic that fits the failure. */
  toast?: { title: string; topic?: string };
}

export type InvokeFailureReporter = (failure: InvokeFailure) => void;

/** Until diagnostics install their reporter, failures go to the console and the asked-for notice. */
const consoleReporter: InvokeFailureReporter = ({ error, functionName, severity, context, toast }) => {
  (severity === 'warning' ? console.warn : console.error)(`invoke ${functionName}:`, error.message, context);
  if (toast) feedback.notify({ kind: 'error', title: toast.title, description: error.message });
};

let reportFailure: InvokeFailureReporter = consoleReporter;

export function setInvokeFailureReporter(reporter: InvokeFailureReporter | undefined): void {
  reportFailure = reporter ?? consoleReporter;
}

function firstText(...candidates: unknown[]): string | undefined {
  return candidates.find((value): value is string => typeof value === 'string' && value.trim() !== '');
}

/** The failure's one message, from the function's reply body in the order the functions use. */
async function httpFailure(functionName: string, response: Response): Promise<InvokeError> {
  let text = '';
  try {
    text = await response.text();
  } catch {
    // A body that cannot be read leaves the status to speak.
  }
  let body: unknown;
  try {
    body = JSON.parse(text);
  } catch {
    body = undefined;
  }
  const fallback = `${functionName} failed with HTTP ${response.status}`;
  if (typeof body !== 'object' || body === null) {
    return new InvokeError(text.trim() ? text.slice(0, BODY_MESSAGE_LIMIT) : fallback, functionName, response.status);
  }
  const fields = body as Record<string, unknown>;
  const details = (typeof fields.details === 'object' && fields.details) as Record<string, unknown> | false;
  const nestedError = (typeof fields.error === 'object' && fields.error) as Record<string, unknown> | false;
  const message =
    firstText(
      fields.userMessage,
      fields.error,
      nestedError && nestedError.message,
      details && details.message,
      fields.detail,
      fields.message,
    ) ?? fallback;
  const code = firstText(fields.code, nestedError && nestedError.code);
  return new InvokeError(message, functionName, response.status, code);
}

function underlyingMessage(error: unknown): string {
  const context = (error as { context?: unknown })?.context;
  const parts = [error instanceof Error ? error.message : String(error)];
  if (context instanceof Error) parts.push(context.message);
  const cause = context instanceof Error ? (context as { cause?: unknown }).cause : undefined;
  if (cause instanceof Error) parts.push(cause.message);
  return parts.join(': ');
}

function isOnline(): boolean {
  return typeof navigator === 'undefined' || navigator.onLine !== false;
}

function isBackgrounded(): boolean {
  return typeof document !== 'undefined' && document.visibilityState === 'hidden';
}

function abortError(signal: AbortSignal): Error {
  return isAbortError(signal.reason)
    ? (signal.reason as Error)
    : new DOMException('The call was cancelled.', 'AbortError');
}

/**
 * The one way the interface calls a server function. Never throws: the outcome is
 * `{ data, error }`, with time-outs and network failures as their own error types.
 */
export async function invokeServerFunction<T = unknown>(
  functionName: string,
  options: InvokeOptions = {},
): Promise<InvokeResult<T>> {
  const { signal, body, headers } = options;
  const timeoutMs = options.timeoutMs ?? DEFAULT_INVOKE_TIMEOUT_MS;
  if (signal?.aborted) return { data: null, error: abortError(signal) };

  const controller = new AbortController();
  let timedOut = false;
  const timer = setTimeout(() => {
    timedOut = true;
    controller.abort(new DOMException('The call timed out.', 'TimeoutError'));
  }, timeoutMs);
  const forwardAbort = () => controller.abort(signal?.reason);
  signal?.addEventListener('abort', forwardAbort, { once: true });
  const startedAt = Date.now();

  let error: Error;
  try {
    const client = backendClient();
    const reply = await client.functions.invoke(functionName, {
      body: body as never,
      headers,
      signal: controller.signal,
    });
    if (!reply.error) return { data: reply.data as T, error: null };
    const response = reply.response ?? (reply.error as { context?: unknown }).context;
    if (!timedOut && signal?.aborted) return { data: null, error: abortError(signal) };
    if (timedOut) {
      error = new InvokeTimeoutError(functionName, timeoutMs);
    } else if (response instanceof Response) {
      error = await httpFailure(functionName, response);
    } else {
      const underlying = underlyingMessage(reply.error);
      error =
        !isOnline() || isNetworkFailureMessage(underlying)
          ? new NetworkUnavailableError(!isOnline(), underlying.slice(0, UNDERLYING_LIMIT))
          : reply.error;
    }
  } catch (thrown) {
    error = thrown instanceof Error ? thrown : new Error(String(thrown));
  } finally {
    clearTimeout(timer);
    signal?.removeEventListener('abort', forwardAbort);
  }

  const network = error instanceof NetworkUnavailableError;
  const toast = typeof options.toast === 'string' ? { title: options.toast } : options.toast;
  const failure: InvokeFailure = {
    error,
    functionName,
    severity: network ? 'warning' : 'error',
    context: {
      functionName,
      durationMs: Date.now() - startedAt,
      timedOut,
      timeoutMs,
      code: (error as { code?: string }).code,
      online: isOnline(),
      backgrounded: isBackgrounded(),
      ...(network ? { underlying: (error as NetworkUnavailableError).underlying } : {}),
    },
    ...(toast ? { toast: network ? { ...toast, topic: 'network' } : toast } : {}),
  };
  try {
    reportFailure(failure);
  } catch {
    // Reporting never disturbs the caller.
  }
  return { data: null, error };
}
