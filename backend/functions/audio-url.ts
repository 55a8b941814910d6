import { json, jsonError, type FunctionEnv } from '../src/functions-host/contract.js';

const MAX_URLS = 500;
const SIGNED_FOR_SECONDS = 3600;
const STORED_FORM = /\/storage\/v1\/object\/(?:public|sign|authenticated)\/(audio|sounds)\/([^?#]+)/;

/** The bucket and object name of a stored address, or undefined for any other address. */
function storedObject(address: string): { bucket: string; name: string } | undefined {
  let path: string;
  try {
    path = new URL(address).pathname;
  } catch {
    return undefined;
  }
  const match = STORED_FORM.exec(path);
  if (!match) return undefined;
  try {
    return { bucket: match[1] as string, name: (match[2] as string).split('/').map(decodeURIComponent).join('/') };
  } catch {
    return undefined;
  }
}

/**
 * Exchanges stored audio addresses for signed ones. Signing happens as the caller, so only
 * addresses the caller may read come back signed; the rest are left out of `signed`.
 */
export default async function audioUrl(request: Request, env: FunctionEnv): Promise<Response> {
  if (request.method !== 'POST') return jsonError(405, 'Use POST with {"urls": [...]}');
  let body: unknown;
  try {
    body = await request.json();
  } catch {
    return jsonError(400, 'The request body must be JSON');
  }
  const urls = (body as { urls?: unknown }).urls;
  if (!Array.isArray(urls) || !urls.every((u) => typeof u === 'string') || urls.length > MAX_URLS) {
    return jsonError(400, `urls must be a list of at most ${MAX_URLS} addresses`);
  }

  const byBucket = new Map<string, { url: string; name: string }[]>();
  for (const url of new Set(urls as string[])) {
    const object = storedObject(url);
    if (!object) continue;
    const list = byBucket.get(object.bucket) ?? [];
    list.push({ url, name: object.name });
    byBucket.set(object.bucket, list);
  }

  const signed: Record<string, string> = {};
  const caller = {
    apikey: request.headers.get('apikey') ?? env.anonKey,
    Authorization: request.headers.get('authorization') ?? `Bearer ${env.anonKey}`,
    'Content-Type': 'application/json',
  };
  for (const [bucket, items] of byBucket) {
    const response = await fetch(`${env.url}/storage/v1/object/sign/${bucket}`, {
      method: 'POST',
      headers: caller,
      body: JSON.stringify({ expiresIn: SIGNED_FOR_SECONDS, paths: items.map((i) => i.name) }),
    });
    if (!response.ok) return jsonError(response.status, `Could not sign addresses: ${await response.text()}`);
    const answers = (await response.json()) as { path: string; signedURL: string | null }[];
    answers.forEach((answer, i) => {
      const item = items[i];
      if (item && answer.signedURL) signed[item.url] = encodeURI(`${env.url}/storage/v1${answer.signedURL}`);
    });
  }
  const refused = (urls as string[]).filter((u) => storedObject(u) && !signed[u]);
  return json({ signed, refused, expiresIn: SIGNED_FOR_SECONDS });
}
