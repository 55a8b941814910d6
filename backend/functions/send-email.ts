import { json, jsonError, type FunctionEnv } from '../src/functions-host/contract.js';

/**
 * Mails to the signed-in user. Locally they land in the backend's mailbox rather than being sent,
 * and the reply says so. The address is always the caller's own, never one from the request.
 */
export default async function sendEmail(request: Request, env: FunctionEnv): Promise<Response> {
  if (request.method !== 'POST') return jsonError(405, 'Use POST');
  const authorization = request.headers.get('authorization');
  const who = await fetch(`${env.url}/auth/v1/user`, {
    headers: { apikey: env.anonKey, Authorization: authorization ?? '' },
  });
  if (!who.ok) return jsonError(401, 'You must be signed in to send e-mail');
  const user = (await who.json()) as { email?: string };

  let body: { action?: unknown; name?: unknown };
  try {
    body = (await request.json()) as typeof body;
  } catch {
    return jsonError(400, 'The request body must be JSON');
  }
  if (body.action !== 'welcome') return jsonError(400, `Unknown e-mail action: ${String(body.action)}`);
  const name = typeof body.name === 'string' && body.name.trim() ? body.name.trim().slice(0, 100) : 'there';

  const delivered = await fetch(`${env.url}/mailbox/v1/messages`, {
    method: 'POST',
    headers: { apikey: env.serviceKey, Authorization: `Bearer ${env.serviceKey}`, 'Content-Type': 'application/json' },
    body: JSON.stringify({
      to: user.email,
      subject: 'Welcome to Quorvale',
      text: `Hi ${name},\n\nwelcome to Quorvale AI Studio. Generate a track, open it in the studio and make it yours.\n`,
    }),
  });
  if (!delivered.ok) return jsonError(502, 'The welcome e-mail could not be delivered');
  return json({ sent: true, isDemo: true, delivery: 'local-mailbox' });
}
