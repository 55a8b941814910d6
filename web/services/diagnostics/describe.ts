import { sanitize } from './redaction';

/** The message and stack of anything thrown or rejected, without trusting its shape. */
export function describeError(value: unknown, stackLines?: number): { message: string; stack?: string } {
  if (value instanceof Error) {
    const stack = typeof value.stack === 'string' ? value.stack : undefined;
    return {
      message: `${value.name}: ${value.message}`,
      ...(stack ? { stack: stackLines ? stack.split('\n').slice(0, stackLines).join('\n') : stack } : {}),
    };
  }
  if (typeof value === 'string') return { message: value };
  if (typeof value === 'object' && value !== null) {
    const { message } = value as { message?: unknown };
    if (typeof message === 'string') return { message };
    try {
      // Sanitised first: a huge or cyclic object costs a bounded amount and keeps its secrets.
      return { message: JSON.stringify(sanitize(value)).slice(0, 300) };
    } catch {
      return { message: String(value) };
    }
  }
  return { message: String(value) };
}
