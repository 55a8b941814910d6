/** A server function answered with a failure; `code` is the function's own when it gave one. */
export class InvokeError extends Error {
  constructor(
    message: string,
    readonly functionName: string,
    readonly status?: number,
    readonly code?: string,
  ) {
    super(message);
    this.name = 'InvokeError';
  }
}

/** The call outlived its time limit. The server may still finish the work. */
export class InvokeTimeoutError extends Error {
  readonly code = 'timeout';

  constructor(
    readonly functionName: string,
    readonly timeoutMs: number,
  ) {
    const seconds = Math.round(timeoutMs / 1000);
    super(
      `${functionName} did not answer within ${seconds} seconds. It may still be running — check before trying again.`,
    );
    this.name = 'InvokeTimeoutError';
  }
}

/** The request never reached the service, or its answer never came back. */
export class NetworkUnavailableError extends Error {
  readonly code = 'network';

  constructor(
    readonly offline: boolean,
    readonly underlying: string,
  ) {
    super(
      offline
        ? 'You are offline. Check your internet connection and try again.'
        : "Couldn't reach the Quorvale service. Check your connection and try again.",
    );
    this.name = 'NetworkUnavailableError';
  }
}

const NETWORK_MESSAGES = [
  'failed to send a request',
  'failed to fetch',
  'load failed',
  'networkerror',
  'network error',
  'connection lost',
  'connection was lost',
  'the internet connection appears to be offline',
];

/** Chromium's network error codes as they appear in messages, e.g. "net::ERR_CONNECTION_RESET". */
const NETWORK_CODE =
  /\berr_(?:internet_disconnected|network_changed|network_io_suspended|connection_(?:closed|reset|refused|timed_out|aborted|failed)|timed_out|name_not_resolved|address_unreachable)\b/i;

export function isNetworkFailureMessage(message: string): boolean {
  const lower = message.toLowerCase();
  return NETWORK_MESSAGES.some((text) => lower.includes(text)) || NETWORK_CODE.test(message);
}

export function isAbortError(error: unknown): boolean {
  return typeof error === 'object' && error !== null && (error as { name?: unknown }).name === 'AbortError';
}
