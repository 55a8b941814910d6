/**
 * One fault, one fingerprint: the same failure raised in another build, for another id, number or
 * address groups with its siblings; a failure at another place in the code does not.
 */

/** 32-bit FNV-1a over UTF-16 code units, as 8 lower-case hexadecimal digits. */
export function fnv1a(text: string): string {
  let hash = 2166136261;
  for (let i = 0; i < text.length; i++) {
    hash ^= text.charCodeAt(i);
    hash = Math.imul(hash, 16777619) >>> 0;
  }
  return hash.toString(16).padStart(8, '0');
}

export function normalizeMessage(message: string): string {
  return message
    .toLowerCase()
    .replace(/[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}/g, '<id>')
    .replace(/\b[0-9a-f]{16,}\b/g, '<hash>')
    .replace(/\bhttps?:\/\/([^/\s:?#"']+)[^\s"']*/g, 'url:$1')
    .replace(/\d+(?:\.\d+)?/g, '<n>')
    .replace(/"[^"]{0,80}"/g, '"…"')
    .replace(/'[^']{0,80}'/g, "'…'")
    .replace(/\s+/g, ' ')
    .trim()
    .slice(0, 200);
}

// The interface's own code: built files under assets/, or its source folders in development.
const OWN_CODE = /assets\/|\/src\/|\/(?:app|pages|studio|services|audio|ui)\//;
const INSTALLED_PACKAGES = /node_modules/;

/** The first frame in the interface's own code, without line numbers or build hashes. */
export function topFrame(stack: string | undefined): string {
  const frames = (stack ?? '').split('\n').slice(1);
  const own = frames.find((line) => OWN_CODE.test(line) && !INSTALLED_PACKAGES.test(line));
  return (own ?? frames[0] ?? '')
    .trim()
    .replace(/:\d+:\d+/g, '')
    .replace(/-[A-Za-z0-9_-]{8,}\.js/g, '.js')
    .slice(0, 160);
}

export function fingerprint(source: string, operation: string | undefined, message: string, stack?: string): string {
  return fnv1a([source, operation ?? '', normalizeMessage(message), topFrame(stack)].join('|'));
}
