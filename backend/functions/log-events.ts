import { json, jsonError, type FunctionConfig, type FunctionEnv } from '../src/functions-host/contract.js';

// Browsers send the last batch of a closing page as a beacon: no headers, text body.
export const config: FunctionConfig = { verifyJwt: false, maxBodyBytes: 256 * 1024 };

const MAX_RECORDS = 100;
const MAX_TEXT = 2000;
const MAX_DEPTH = 6;
const SECRET_KEYS = /pass(word)?|secret|token|authori[sz]ation|apikey|api_key|cookie|session/i;

/** Removes what must not be stored: addresses, tokens, keys and secrets in texts and fields. */
export function redact(value: unknown, depth = 0): unknown {
  if (typeof value === 'string') {
    return value
      .replace(/eyJ[\w-]+\.[\w-]+\.[\w-]+/g, '[token]')
      .replace(/\bBearer\s+\S+/gi, 'Bearer [token]')
      .replace(/([?&#](?:access_token|refresh_token|token|token_hash|apikey|code|password)=)[^&#\s]*/gi, '$1[redacted]')
      .replace(/[\w.+-]+@[\w-]+(\.[\w-]+)+/g, '[email]')
      .replace(/\b[A-Za-z0-9_-]{40,}\b/g, '[secret]')
      .slice(0, MAX_TEXT);
  }
  if (typeof value !== 'object' || value === null)
    return typeof value === 'number' && !Number.isFinite(value) ? null : value;
  if (depth >= MAX_DEPTH) return '[nested]';
  if (Array.isArray(value)) return value.slice(0, 50).map((v) => redact(v, depth + 1));
  return Object.fromEntries(
    Object.entries(value as Record<string, unknown>)
      .slice(0, 50)
      .map(([k, v]) => [k, SECRET_KEYS.test(k) ? '[redacted]' : redact(v, depth + 1)]),
  );
}

const text = (value: unknown, max: number) => (typeof value === 'string' ? value.slice(0, max) : null);

/** Stores a batch of client diagnostics (errors and usage events), redacted, for the service only. */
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
    session_id: text(batch.sessionId, 100),
    app_version: text(batch.appVersion, 100),
    platform: batch.platform === 'desktop' || batch.platform === 'web' ? batch.platform : null,
    user_agent: text(batch.userAgent, 300),
  };
  const rows = [
    ...errors.map((record) => ({ ...common, kind: 'error', record: redact(record) })),
    ...usage.map((record) => ({ ...common, kind: 'usage', record: redact(record) })),
  ].filter((row) => typeof row.record === 'object' && row.record !== null);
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
