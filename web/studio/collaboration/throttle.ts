/**
 * Sends at most one value per interval: the first at once, and the latest of those that came
 * in meanwhile when the interval ends, so the last cursor position always arrives.
 */
export interface Throttle<T> {
  push(value: T): void;
  cancel(): void;
}

export const CURSOR_INTERVAL_MS = 50;

export function throttle<T>(send: (value: T) => void, intervalMs = CURSOR_INTERVAL_MS): Throttle<T> {
  let lastSentAt = -Infinity;
  let pending: { value: T } | null = null;
  let timer: ReturnType<typeof setTimeout> | undefined;

  const flush = () => {
    timer = undefined;
    if (!pending) return;
    const { value } = pending;
    pending = null;
    lastSentAt = Date.now();
    send(value);
  };

  return {
    push(value) {
      pending = { value };
      if (timer !== undefined) return;
      const wait = lastSentAt + intervalMs - Date.now();
      if (wait <= 0) flush();
      else timer = setTimeout(flush, wait);
    },
    cancel() {
      clearTimeout(timer);
      timer = undefined;
      pending = null;
    },
  };
}
