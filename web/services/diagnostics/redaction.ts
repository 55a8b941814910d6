/**
 * What leaves the page in a report: texts with secrets, addresses and personal data replaced by
 * placeholders, and context objects reduced to small, plain, acyclic data without the fields that
 * hold what people wrote (prompts, lyrics, chat text) or credentials.
 */

const B64URL = '[A-Za-z0-9_-]';
// "eyJ" is how base64url spells `{"`, the start of every JSON web token's header.
const JWT = new RegExp(`eyJ${B64URL}{8,}\\.${B64URL}{8,}\\.${B64URL}+`, 'g');
const AUTH_WORD = /\b(bearer|apikey|api_key|api-key|authorization)["'\s:=]+[A-Za-z0-9._-]{12,}/gi;
const SECRET_QUERY = /([?&](?:token|signature|sig|x-amz-signature|jwt)=)[^&#\s"']*/gi;
// Named secrets of any length, as a query value, a JSON field or "name: value" in prose.
const NAMED_SECRET =
  /\b(refresh[_ -]?token|access[_ -]?token|id[_ -]?token|provider[_ -]?token|client[_ -]?secret|secret|password|passwd|otp|code_verifier)(["']?\s*[:=]\s*["']?|=)([^\s"'&,;)}\]]{4,})/gi;
const EMAIL = /[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,}/g;
const DATA_URI = /data:[\w.+-]+\/[\w.+-]+(?:;[\w=.+-]+)*;base64,[A-Za-z0-9+/=]+/g;
const HOME_PATH = /(?:\/Users\/|\/home\/|[A-Za-z]:\\Users\\)[^\s"',)]+/g;
const BLOB = /blob:[^\s"',)]+/g;
const LONG_RUN = /[A-Za-z0-9+/_-]{60,}/g;
// Opaque tokens shorter than 60 (refresh tokens, session keys): runs mixing upper case, lower case
// and digits, which words, identifiers, hashes and numbers almost never do. UUIDs stay readable.
const MIXED_RUN = /[A-Za-z0-9_-]{20,}/g;
const UUID_SHAPE = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

function looksLikeToken(run: string): boolean {
  return !UUID_SHAPE.test(run) && /[A-Z]/.test(run) && /[a-z]/.test(run) && /\d/.test(run);
}

export function cut(text: string, limit: number): string {
  return text.length > limit ? `${text.slice(0, limit)}…` : text;
}

export function redactText(text: string, limit = 1000): string {
  const redacted = text
    .slice(0, limit * 2)
    .replace(JWT, '<jwt>')
    .replace(AUTH_WORD, (_match, word: string) => `${word} <redacted>`)
    .replace(SECRET_QUERY, '$1<redacted>')
    .replace(NAMED_SECRET, (_match, name: string, separator: string) => `${name}${separator}<redacted>`)
    .replace(EMAIL, '<email>')
    .replace(DATA_URI, '<data-uri>')
    .replace(HOME_PATH, '<path>')
    .replace(BLOB, '<blob>')
    .replace(LONG_RUN, '<redacted>')
    .replace(MIXED_RUN, (run) => (looksLikeToken(run) ? '<redacted>' : run));
  return cut(redacted, limit);
}

/** Fields whose values are never sent, whatever they hold. */
export const SENSITIVE_KEYS: ReadonlySet<string> = new Set([
  'prompt',
  'lyrics',
  'text',
  'description',
  'negativePrompt',
  'negative_prompt',
  'password',
  'token',
  'accessToken',
  'access_token',
  'refreshToken',
  'refresh_token',
  'apiKey',
  'api_key',
  'authorization',
  'email',
  'audio',
  'audioData',
  'audioUrl',
  'blob',
  'buffer',
  'file',
  'content',
]);

const MAX_DEPTH = 3;
const MAX_ITEMS = 20;
const MAX_KEYS = 30;

/**
 * A context value as plain data: bounded depth, length and width, so cyclic or huge objects cost
 * little, and a getter that throws cannot break the report.
 */
export function sanitize(value: unknown, depth = 0): unknown {
  if (value === null || value === undefined) return value;
  switch (typeof value) {
    case 'number':
      return Number.isFinite(value) ? value : String(value);
    case 'boolean':
      return value;
    case 'string':
      return redactText(value, 300);
    case 'object':
      break;
    default:
      return typeof value;
  }
  if (depth >= MAX_DEPTH) return '<nested>';
  if (Array.isArray(value)) return value.slice(0, MAX_ITEMS).map((item: unknown) => sanitize(item, depth + 1));
  let keys: string[];
  try {
    keys = Object.keys(value);
  } catch {
    return '<unreadable>';
  }
  // Built as entries: a key such as "__proto__" becomes a plain field, never the prototype.
  return Object.fromEntries(
    keys
      .filter((key) => !SENSITIVE_KEYS.has(key))
      .slice(0, MAX_KEYS)
      .map((key) => {
        try {
          return [key, sanitize((value as Record<string, unknown>)[key], depth + 1)];
        } catch {
          return [key, '<threw>'];
        }
      }),
  );
}

const UUID = /[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}/gi;

/** A route as reported: ids and numbers replaced, so one page is one path whatever it shows. */
export function normalizePath(path: string): string {
  return path
    .replace(UUID, ':id')
    .split('/')
    .map((segment) => (/^\d+$/.test(segment) ? ':n' : segment))
    .join('/')
    .slice(0, 200);
}
