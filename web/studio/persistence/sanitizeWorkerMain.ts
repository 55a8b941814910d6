/**
 * The sanitising worker: copies a save's payload off the page thread and answers with its JSON
 * text, matched by the request's id.
 */
import { sanitizeValue } from '../storedForm/sanitize';

export interface SanitizeRequest {
  id: number;
  value: unknown;
}

export type SanitizeReply = { id: number; json: string; ms: number } | { id: number; error: string };

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<SanitizeRequest>) => void) | null;
  postMessage(reply: SanitizeReply): void;
};

scope.onmessage = ({ data: { id, value } }) => {
  const started = performance.now();
  try {
    const json = JSON.stringify(sanitizeValue(value));
    scope.postMessage({ id, json, ms: performance.now() - started });
  } catch (error) {
    scope.postMessage({ id, error: error instanceof Error ? error.message : String(error) });
  }
};
