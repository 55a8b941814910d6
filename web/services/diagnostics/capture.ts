import { EXTENSION_ADDRESS } from './diagnostics';

/** What an uncaught error event says about the script that raised it, if it is ours to report. */
export interface WindowErrorFacts {
  error: unknown;
  message: string;
  filename: string;
  lineno: number;
  colno: number;
}

/** Where the failing script lives, without query or fragment: origin and path, or only the kind. */
export function scriptLocation(filename: string, origin: string): string {
  try {
    const url = new URL(filename, origin);
    if (url.protocol === 'http:' || url.protocol === 'https:') return `${url.origin}${url.pathname}`.slice(0, 300);
    if (url.protocol === 'about:') return `about:${url.pathname}`;
    return url.protocol;
  } catch {
    return '';
  }
}

/** The error and context to capture, or undefined for an empty event or one raised by an extension. */
export function windowErrorCapture(
  event: WindowErrorFacts,
  origin: string,
): { error: unknown; context: Record<string, unknown> } | undefined {
  if (!event.error && !event.message) return undefined;
  if (EXTENSION_ADDRESS.test(event.filename ?? '')) return undefined;
  return {
    error: event.error ?? event.message,
    context: {
      scriptLocation: scriptLocation(event.filename ?? '', origin),
      line: event.lineno,
      column: event.colno,
      scriptAttribution: 'unverified',
    },
  };
}
