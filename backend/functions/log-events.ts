import { json, jsonError, type FunctionConfig, type FunctionEnv } from '../src/functions-host/contract.js';

// Browsers send the last batch of a closing page as a beacon: no headers, text body.
export const config: FunctionConfig = { verifyJwt: false, maxBodyBytes: 256 * 1024 };

const MAX_RECORDS = 100;
/** A stored record's JSON text stays under the table's limit (16 KB) with room to spare. */
const MAX_RECORD_CHARS = 8_000;
const MAX_DEPTH = 4;
const MAX_KEYS = 30;
const MAX_ITEMS = 20;

/**
 * The service does not trust the page to have redacted: every text is redacted again, fields that
 * hold what people wrote or credentials are dropped, and only the record fields it knows are kept.
 */
const TEXT_RULES: [RegExp, string | ((...groups: string[]) => string)][] = [
  [/eyJ[\w-]{8,}\.[\w-]{8,}\.[\w-]+/g, '<jwt>'],
  [/\b(bearer|apikey|api_key|api-key|authorization)["'\s:=]+[\w.-]{8,}/gi, (_m, word) => `${word} <redacted>`],
  [
    /([?&#](?:access_token|refresh_token|token|token_hash|apikey|code|password|signature|sig|jwt|x-amz-signature)=)[^&#\s"']*/gi,
    '$1<redacted>',
  ],
  [
    /\b(refresh[_ -]?token|access[_ -]?token|id[_ -]?token|provider[_ -]?token|client[_ -]?secret|secret|password|passwd|otp)(["']?\s*[:=]\s*["']?)([^\s"'&,;)}\]]{4,})/gi,
    (_m, name, separator) => `${name}${separator}<redacted>`,
  ],
  [/[\w.%+-]+@[\w-]+(\.[\w-]+)+/g, '<email>'],
  [/data:[\w.+-]+\/[\w.+-]+(;[\w=.+-]+)*;base64,[\w+/=]+/g, '<data-uri>'],
  [/\b[\w+/-]{40,}/g, '<redacted>'],
  // Shorter opaque tokens (refresh tokens): upper case, lower case and digits in one run.
  [/\b(?=[\w-]*[A-Z])(?=[\w-]*[a-z])(?=[\w-]*\d)[\w-]{16,}/g, (run) => (UUID.test(run) ? run : '<redacted>')],
];
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

/** Keys whose values are what people wrote, their audio or their credentials: never stored. */
const DROPPED_KEYS =
  /^(prompt|lyrics|text|description|content|negative_?prompt|messages?|email|audio\w*|blob|buffer|file)$|pass(word)?|secret|token|authori[sz]ation|api_?key|cookie|session/i;

export function redactText(value: string, max: number): string {
  let text = value.slice(0, max * 2);
  for (const [pattern, replacement] of TEXT_RULES) text = text.replace(pattern, replacement as string);
  return text.length > max ? `${text.slice(0, max)}…` : text;
}

/** Plain, bounded, redacted data: nothing of a context survives that the rules do not allow. */
export function redact(value: unknown, depth = 0): unknown {
  if (typeof value === 'string') return redactText(value, 1000);
  if (typeof value === 'number') return Number.isFinite(value) ? value : null;
  if (typeof value !== 'object' || value === null) return typeof value === 'boolean' ? value : null;
  if (depth >= MAX_DEPTH) return '<nested>';
  if (Array.isArray(value)) return value.slice(0, MAX_ITEMS).map((v) => redact(v, depth + 1));
  return Object.fromEntries(
    Object.entries(value as Record<string, unknown>)
      .filter(([key]) => !DROPPED_KEYS.test(key))
      .slice(0, MAX_KEYS)
      .map(([key, v]) => [key.slice(0, 100), redact(v, depth + 1)]),
  );
}

const text = (value: unknown, max: number) => (typeof value === 'string' ? redactText(value, max) : undefined);
const object = (value: unknown) =>
  typeof value === 'object' && value !== null && !Array.isArray(value) ? redact(value) : undefined;

/** The known fields of a record, each redacted and capped; undefined for something that is no record. */
function storedRecord(kind: 'error' | 'usage', value: unknown): Record<string, unknown> | undefined {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return undefined;
  const r = value as Record<string, unknown>;
  const fields =
    kind === 'error'
      ? {
          occurredAt: text(r.occurredAt, 40),
          fingerprint: text(r.fingerprint, 16),
          severity: ['warning', 'error', 'fatal'].includes(r.severity as string) ? r.severity : 'error',
          source: text(r.source, 100) ?? 'app',
          operation: text(r.operation, 200),
          message: text(r.message, 500) ?? '',
          stack: text(r.stack, 2000),
          route: text(r.route, 200),
          context: object(r.context),
        }
      : {
          occurredAt: text(r.occurredAt, 40),
          eventType: text(r.eventType, 100),
          pagePath: text(r.pagePath, 200),
          metadata: object(r.metadata),
        };
  const record = Object.fromEntries(Object.entries(fields).filter(([, v]) => v !== undefined));
  if (JSON.stringify(record).length <= MAX_RECORD_CHARS) return record;
  // Too large even after the caps: the detail goes, the facts stay.
  const details = new Set(['stack', 'context', 'metadata']);
  return { ...Object.fromEntries(Object.entries(record).filter(([key]) => !details.has(key))), truncated: true };
}

/** Stores a batch of client diagnostics (errors and usage events), redacted, readable by their owner. */
export default async function logEvents(request: Request, env: FunctionEnv): Promise<Response> {
  if (request.method !== 'POST') return jsonError(405, 'Use POST');
  let batch: Record<string, unknown>;
  try {
    const parsed = JSON.parse(await request.text()) as unknown;
    if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) throw new Error('not an object');
    batch = parsed as Record<string, unknown>;
  } catch {
    return jsonError(400, 'The batch must be a JSON object');
  }
  const errors = Array.isArray(batch.errors) ? batch.errors : [];
  const usage = Array.isArray(batch.usage) ? batch.usage : [];
  if (errors.length + usage.length > MAX_RECORDS) return jsonError(413, `A batch holds at most ${MAX_RECORDS} records`);

  let userId: string | null = null;
  const authorization = request.headers.get('authorization');
  if (authorization) {
    const who = await fetch(`${env.url}/auth/v1/user`, {
      headers: { apikey: env.anonKey, Authorization: authorization },
    });
    if (who.ok) userId = ((await who.json()) as { id?: string }).id ?? null;
  }
  const common = {
    user_id: userId,
    session_id: typeof batch.sessionId === 'string' ? batch.sessionId.slice(0, 100) : null,
    app_version: typeof batch.appVersion === 'string' ? batch.appVersion.slice(0, 100) : null,
    platform: batch.platform === 'desktop' || batch.platform === 'web' ? batch.platform : null,
    user_agent: typeof batch.userAgent === 'string' ? batch.userAgent.slice(0, 300) : null,
  };
  const rows = [
    ...errors.map((record) => ({ ...common, kind: 'error', record: storedRecord('error', record) })),
    ...usage.map((record) => ({ ...common, kind: 'usage', record: storedRecord('usage', record) })),
  ].filter((row) => row.record !== undefined);
  if (rows.length > 0) {
    const stored = await fetch(`${env.url}/rest/v1/client_reports`, {
      method: 'POST',
      headers: {
        apikey: env.serviceKey,
        Authorization: `Bearer ${env.serviceKey}`,
        'Content-Type': 'application/json',
        Prefer: 'return=minimal',
      },
      body: JSON.stringify(rows),
    });
    if (!stored.ok) return jsonError(502, 'The diagnostics could not be stored');
  }
  return json({ accepted: rows.length }, 202);
}
