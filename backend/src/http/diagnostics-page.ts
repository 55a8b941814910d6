import { Hono } from 'hono';
import type { AppContext, Env } from '../context.js';

/**
 * A small page listing the newest error reports, for whoever runs this backend. It answers only
 * the service key, which no browser page of the interface ever holds: as `Authorization: Bearer`
 * or `apikey` for scripts, or as the password of the browser's own sign-in prompt (HTTP Basic,
 * any user name), so the key never appears in the page's address or in a request log. A signed-in
 * user's session is refused like no key at all. The server listens on the loopback interface only.
 */

const LIMIT = 100;

interface ErrorRow {
  received_at: string;
  platform: string | null;
  app_version: string | null;
  record: Record<string, unknown>;
}

function presentedKey(authorization: string | undefined, apikey: string | undefined): string | undefined {
  const [scheme, value] = (authorization ?? '').split(/\s+/, 2);
  if (/^bearer$/i.test(scheme ?? '') && value) return value;
  if (/^basic$/i.test(scheme ?? '') && value) {
    const decoded = Buffer.from(value, 'base64').toString('utf8');
    return decoded.slice(decoded.indexOf(':') + 1);
  }
  return apikey;
}

const ESCAPES: Record<string, string> = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };
/** Report texts come from browsers: everything is escaped, nothing is markup. */
const escape = (value: unknown) => String(value ?? '').replace(/[&<>"']/g, (c) => ESCAPES[c] as string);

function page(rows: ErrorRow[]): string {
  const body = rows
    .map(({ received_at, platform, app_version, record }) => {
      const cell = (key: string) => `<td>${escape(record[key])}</td>`;
      const stack = record.stack ? `<details><summary>stack</summary><pre>${escape(record.stack)}</pre></details>` : '';
      return `<tr><td>${escape(new Date(received_at).toISOString())}</td>${cell('severity')}${cell('source')}<td>${escape(record.message)}${stack}</td>${cell('route')}${cell('fingerprint')}<td>${escape(platform)} ${escape(app_version)}</td></tr>`;
    })
    .join('\n');
  return `<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>Recent errors · Quorvale local backend</title>
<style>
body{font:13px system-ui,sans-serif;margin:24px;background:#0e1014;color:#e7e9ee}
h1{font-size:18px}p{color:#a7afbd}table{border-collapse:collapse;width:100%}
th,td{border-bottom:1px solid #2a2f39;padding:6px 8px;text-align:left;vertical-align:top}
th{color:#a7afbd;font-weight:600}td:nth-child(4){max-width:48em;word-break:break-word}
pre{white-space:pre-wrap;font-size:11px;color:#a7afbd}summary{cursor:pointer;color:#79b4ff}
</style></head><body>
<h1>Recent errors</h1>
<p>The newest ${LIMIT} error reports the interface sent to this backend, redacted when received. Newest first.</p>
${rows.length === 0 ? '<p>No error reports yet.</p>' : `<table><thead><tr><th>Received</th><th>Severity</th><th>Source</th><th>Message</th><th>Route</th><th>Fingerprint</th><th>Build</th></tr></thead><tbody>\n${body}\n</tbody></table>`}
</body></html>`;
}

export function diagnosticsPageRoutes(ctx: AppContext): Hono<Env> {
  const app = new Hono<Env>();
  app.get('/errors', async (c) => {
    const key = presentedKey(c.req.header('authorization'), c.req.header('apikey'));
    const claims = key ? await ctx.tokens.verify(key).catch(() => undefined) : undefined;
    if (claims?.role !== 'service_role') {
      return c.text('This page needs the service key.', 401, {
        'WWW-Authenticate': 'Basic realm="Quorvale local backend: the service key as password", charset="UTF-8"',
        'Cache-Control': 'no-store',
      });
    }
    const rows = await ctx.db.asService(
      async (tx) =>
        (
          await tx.query<ErrorRow>(
            `select received_at, platform, app_version, record from public.client_reports
              where kind = 'error' order by received_at desc limit ${LIMIT}`,
          )
        ).rows,
    );
    return c.html(page(rows), 200, {
      'Cache-Control': 'no-store',
      'Content-Security-Policy': "default-src 'none'; style-src 'unsafe-inline'; frame-ancestors 'none'",
      'Referrer-Policy': 'no-referrer',
      'X-Content-Type-Options': 'nosniff',
    });
  });
  return app;
}
