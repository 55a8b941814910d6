/**
 * Raw deflate and gzip expansion with a cap on the bytes actually produced. The input is fed to fflate's
 * streaming decompressor a slice at a time and the output counted as it comes, so a bomb stops at the cap
 * whatever its header claims. One slice expands to at most about 1032 times its size, so slices are sized
 * from the cap: the overshoot before the check stays near the cap itself (at least 16 MB for small caps),
 * while large entries go through in large slices, which is several times faster.
 */
import { Gunzip, Inflate, type FlateStreamHandler } from 'fflate';

const MIN_SLICE = 16 * 1024;
const MAX_SLICE = 1024 * 1024;
/** The most output one byte of deflate data can make. */
const MAX_EXPANSION = 1032;

export type Expansion =
  { ok: true; bytes: Uint8Array } | { ok: false; reason: 'corrupt' } | { ok: false; reason: 'limit'; limit: number };

type Stream = { ondata: FlateStreamHandler; push(chunk: Uint8Array, final?: boolean): void };

function expand(stream: Stream, input: Uint8Array, limit: number, expected = 0): Expansion {
  // With a declared size (a ZIP entry's) the output goes straight into one buffer of that size, unless
  // the input could not possibly make that much.
  let buffer = new Uint8Array(Math.min(expected, limit, input.length * MAX_EXPANSION));
  let length = 0;
  let ended = false;
  let overflow = false;
  stream.ondata = (chunk, final) => {
    if (final) ended = true;
    if (length + chunk.length > limit) {
      overflow = true;
      return;
    }
    if (length + chunk.length > buffer.length) {
      const grown = new Uint8Array(Math.min(limit, Math.max(length + chunk.length, buffer.length * 2, 64 * 1024)));
      grown.set(buffer.subarray(0, length));
      buffer = grown;
    }
    buffer.set(chunk, length);
    length += chunk.length;
  };
  const slice = Math.min(MAX_SLICE, Math.max(MIN_SLICE, Math.floor(limit / MAX_EXPANSION)));
  try {
    for (let at = 0; at < input.length && !ended && !overflow; at += slice) {
      const end = Math.min(input.length, at + slice);
      stream.push(input.subarray(at, end), end === input.length);
    }
    if (input.length === 0) stream.push(input, true);
  } catch {
    return { ok: false, reason: 'corrupt' };
  }
  if (overflow) return { ok: false, reason: 'limit', limit };
  if (!ended) return { ok: false, reason: 'corrupt' };
  return { ok: true, bytes: length === buffer.length ? buffer : buffer.slice(0, length) };
}

/** Raw deflate data (a ZIP entry's), expanded to at most `limit` bytes; `expected` sizes the output up front. */
export function inflateRaw(input: Uint8Array, limit: number, expected = 0): Expansion {
  return expand(new Inflate(), input, limit, expected);
}

/** A gzip member, expanded to at most `limit` bytes. */
export function gunzip(input: Uint8Array, limit: number): Expansion {
  return expand(new Gunzip(), input, limit);
}
