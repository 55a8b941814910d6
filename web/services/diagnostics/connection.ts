/**
 * The state of the live-update connection as the banner shows it, from a look at the connection
 * once a second: a single failed look is a blip; two in a row are a reconnection; thirty mean the
 * connection is gone for now.
 */

export type ConnectionStatus = 'idle' | 'connected' | 'reconnecting' | 'offline';

export interface ConnectionState {
  status: ConnectionStatus;
  retryCount: number;
}

/** What one look at the connection finds; `connected` undefined when the connection cannot tell. */
export interface ConnectionProbe {
  channels: number;
  connected: boolean | undefined;
}

export const RECONNECTING_AFTER = 2;
export const OFFLINE_AFTER = 30;

export interface ConnectionStep {
  failures: number;
  state: ConnectionState;
}

export function nextConnectionState(previous: ConnectionStep, probe: ConnectionProbe): ConnectionStep {
  if (probe.channels === 0) return { failures: 0, state: { status: 'idle', retryCount: 0 } };
  if (probe.connected !== false) return { failures: 0, state: { status: 'connected', retryCount: 0 } };
  const failures = previous.failures + 1;
  if (failures >= OFFLINE_AFTER) return { failures, state: { status: 'offline', retryCount: OFFLINE_AFTER } };
  if (failures >= RECONNECTING_AFTER) return { failures, state: { status: 'reconnecting', retryCount: failures } };
  return { failures, state: previous.state };
}

export interface ConnectionWatchOptions {
  probe: () => ConnectionProbe;
  intervalMs?: number;
  /** Starts a repeating timer; returns its stop function. */
  every?: (run: () => void, ms: number) => () => void;
}

const repeat = (run: () => void, ms: number) => {
  const timer = setInterval(run, ms);
  return () => clearInterval(timer);
};

export function createConnectionWatch({ probe, intervalMs = 1000, every = repeat }: ConnectionWatchOptions) {
  let step: ConnectionStep = { failures: 0, state: { status: 'idle', retryCount: 0 } };
  const listeners = new Set<() => void>();
  let stop: (() => void) | undefined;

  const look = () => {
    let found: ConnectionProbe;
    try {
      found = probe();
    } catch {
      found = { channels: 0, connected: undefined };
    }
    const next = nextConnectionState(step, found);
    const changed = next.state.status !== step.state.status || next.state.retryCount !== step.state.retryCount;
    step = next;
    if (changed) for (const listener of listeners) listener();
  };

  return {
    start(): void {
      if (stop) return;
      look();
      stop = every(look, intervalMs);
    },
    stop(): void {
      stop?.();
      stop = undefined;
    },
    state: (): ConnectionState => step.state,
    subscribe(listener: () => void): () => void {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
  };
}

export type ConnectionWatch = ReturnType<typeof createConnectionWatch>;
