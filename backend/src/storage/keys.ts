import { isAbsolute, join, resolve, sep } from 'node:path';

export const BUCKETS = ['audio', 'sounds'] as const;
export type Bucket = (typeof BUCKETS)[number];

export class KeyError extends Error {}

export function isBucket(name: string): name is Bucket {
  return (BUCKETS as readonly string[]).includes(name);
}

/**
 * Checks an object name: relative, "/"-separated, no empty, "." or ".." parts, no backslashes
 * or control characters. Anything else is refused before it can name a file.
 */
export function checkObjectName(name: string): string {
  if (name.length === 0 || name.length > 1024) throw new KeyError('Object names are 1 to 1024 characters long');
  if (name.startsWith('/') || isAbsolute(name)) throw new KeyError('Object names are relative');
  // eslint-disable-next-line no-control-regex
  if (/[\\\u0000-\u001f\u007f]/.test(name))
    throw new KeyError('Object names cannot hold backslashes or control characters');
  for (const part of name.split('/')) {
    if (part === '' || part === '.' || part === '..') throw new KeyError(`Invalid object name: ${name}`);
  }
  return name;
}

/** The file holding an object, guaranteed to lie inside the bucket's folder. */
export function objectFile(storageDir: string, bucket: Bucket, name: string): string {
  const root = resolve(storageDir, bucket);
  const file = resolve(join(root, ...checkObjectName(name).split('/')));
  if (!file.startsWith(root + sep)) throw new KeyError(`Invalid object name: ${name}`);
  return file;
}

/** Types a browser may show in place; everything else is served as a download. */
export function servedInline(contentType: string): boolean {
  return /^(audio|image)\//i.test(contentType) && !/^image\/svg/i.test(contentType);
}

export interface ByteRange {
  start: number;
  end: number;
}

/** One `bytes=` range of a file of `size` bytes; null when unsatisfiable, undefined when absent. */
export function parseRange(header: string | undefined, size: number): ByteRange | null | undefined {
  if (!header) return undefined;
  const match = /^bytes=(\d*)-(\d*)$/.exec(header.trim());
  if (!match || (match[1] === '' && match[2] === '')) return null;
  if (match[1] === '') {
    const suffix = Number(match[2]);
    if (suffix === 0 || size === 0) return null;
    return { start: Math.max(0, size - suffix), end: size - 1 };
  }
  const start = Number(match[1]);
  const end = match[2] === '' ? size - 1 : Math.min(Number(match[2]), size - 1);
  if (start >= size || end < start) return null;
  return { start, end };
}
