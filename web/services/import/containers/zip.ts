/**
 * ZIP archives (ZIP64 included) read from bytes in memory: the central directory lists the entries, and an
 * entry's own bytes are found and expanded only when it is read. Stored and deflated entries are read;
 * encrypted ones and other methods fail one by one while the rest stay readable. Checksums are not
 * verified.
 */
import { attempt, fail, failed, ok, type Result } from '../result';
import { inflateRaw } from './inflate';

export interface ZipEntry {
  /** "/"-separated, with empty, "." and ".." segments dropped; a trailing "/" marks a folder. */
  path: string;
  isFolder: boolean;
  /** Uncompressed size as the directory declares it. */
  size: number;
  compressedSize: number;
  method: number;
  encrypted: boolean;
  localHeaderOffset: number;
}

export interface ZipArchive {
  entries: ZipEntry[];
  read(entry: ZipEntry): Result<Uint8Array>;
}

/** The largest entry expanded: larger claims are refused before any work. */
export const MAX_ENTRY_BYTES = 2 * 1024 ** 3;

const END_SIGNATURE = 0x06054b50;
const ZIP64_LOCATOR_SIGNATURE = 0x07064b50;
const ZIP64_END_SIGNATURE = 0x06064b50;
const DIRECTORY_SIGNATURE = 0x02014b50;
const END_RECORD_BYTES = 22;
const MAX_COMMENT_BYTES = 0xffff;

const utf8 = new TextDecoder();

function zipFail(message: string): never {
  return fail('ZipError', message);
}

function view(bytes: Uint8Array): DataView {
  return new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
}

function uint64(data: DataView, at: number): number {
  const high = data.getUint32(at + 4, true);
  if (high >= 0x200000) zipFail('ZIP64 field exceeds the safe integer range');
  return high * 0x100000000 + data.getUint32(at, true);
}

function findEndRecord(data: DataView): number {
  const lowest = Math.max(0, data.byteLength - (END_RECORD_BYTES + MAX_COMMENT_BYTES));
  for (let at = data.byteLength - END_RECORD_BYTES; at >= lowest; at--) {
    if (
      data.getUint32(at, true) === END_SIGNATURE &&
      at + END_RECORD_BYTES + data.getUint16(at + 20, true) === data.byteLength
    )
      return at;
  }
  return zipFail('Not a ZIP archive (no end-of-central-directory record)');
}

interface Directory {
  count: number;
  offset: number;
}

function readDirectoryLocation(data: DataView): Directory {
  const end = findEndRecord(data);
  const count = data.getUint16(end + 10, true);
  const size = data.getUint32(end + 12, true);
  const offset = data.getUint32(end + 16, true);
  if (count !== 0xffff && size !== 0xffffffff && offset !== 0xffffffff) return { count, offset };
  const locator = end - 20;
  if (locator < 0 || data.getUint32(locator, true) !== ZIP64_LOCATOR_SIGNATURE)
    zipFail('Archive claims ZIP64 but has no ZIP64 locator');
  const record = uint64(data, locator + 8);
  if (record + 56 > data.byteLength || data.getUint32(record, true) !== ZIP64_END_SIGNATURE)
    zipFail('ZIP64 end-of-central-directory record is missing or malformed');
  uint64(data, record + 40); // the directory size: unused, but checked like the other fields
  return { count: uint64(data, record + 32), offset: uint64(data, record + 48) };
}

/** Backslashes become "/", and empty, "." and ".." segments go, so that no path climbs out. */
export function safeEntryPath(raw: string): string {
  const unified = raw.replace(/\\/g, '/');
  const segments = unified.split('/').filter((segment) => segment !== '' && segment !== '.' && segment !== '..');
  const path = segments.join('/');
  return unified.endsWith('/') && path !== '' ? `${path}/` : path;
}

/** The ZIP64 extra field (id 1) supplies, in order, the fields whose 32-bit value reads 0xFFFFFFFF. */
function applyZip64Extra(data: DataView, start: number, end: number, entry: ZipEntry, wide: boolean[]): void {
  for (let at = start; at + 4 <= end;) {
    const id = data.getUint16(at, true);
    const length = data.getUint16(at + 2, true);
    const body = at + 4;
    if (id === 1) {
      let field = body;
      const next = (): number | undefined => {
        if (field + 8 > Math.min(end, body + length)) return undefined;
        const value = uint64(data, field);
        field += 8;
        return value;
      };
      if (wide[0]) entry.size = next() ?? entry.size;
      if (wide[1]) entry.compressedSize = next() ?? entry.compressedSize;
      if (wide[2]) entry.localHeaderOffset = next() ?? entry.localHeaderOffset;
      return;
    }
    at = body + length;
  }
}

function readDirectory(data: DataView, bytes: Uint8Array, { count, offset }: Directory): ZipEntry[] {
  const entries: ZipEntry[] = [];
  let at = offset;
  for (let index = 0; index < count; index++) {
    if (at + 46 > data.byteLength || data.getUint32(at, true) !== DIRECTORY_SIGNATURE) break;
    const nameLength = data.getUint16(at + 28, true);
    const extraLength = data.getUint16(at + 30, true);
    const commentLength = data.getUint16(at + 32, true);
    const nameStart = at + 46;
    const extraStart = nameStart + nameLength;
    const next = extraStart + extraLength + commentLength;
    if (next > data.byteLength) break;
    const compressedSize = data.getUint32(at + 20, true);
    const size = data.getUint32(at + 24, true);
    const localHeaderOffset = data.getUint32(at + 42, true);
    const path = safeEntryPath(utf8.decode(bytes.subarray(nameStart, extraStart)));
    const entry: ZipEntry = {
      path,
      isFolder: path.endsWith('/'),
      size,
      compressedSize,
      method: data.getUint16(at + 10, true),
      encrypted: (data.getUint16(at + 8, true) & 1) !== 0,
      localHeaderOffset,
    };
    const wide = [size, compressedSize, localHeaderOffset].map((value) => value === 0xffffffff);
    if (wide.some(Boolean)) applyZip64Extra(data, extraStart, extraStart + extraLength, entry, wide);
    if (path !== '') entries.push(entry);
    at = next;
  }
  return entries;
}

function readEntry(bytes: Uint8Array, data: DataView, entry: ZipEntry): Result<Uint8Array> {
  const quoted = `"${entry.path}"`;
  if (entry.encrypted) return failed('ZipError', `${quoted} is encrypted`);
  if (entry.method !== 0 && entry.method !== 8)
    return failed('ZipError', `${quoted} uses unsupported compression method ${entry.method}`);
  if (entry.size > MAX_ENTRY_BYTES)
    return failed('ZipError', `${quoted} claims ${entry.size} bytes uncompressed — refusing to expand it`);
  const header = entry.localHeaderOffset;
  if (header + 30 > data.byteLength) return failed('ZipError', `Truncated local header for ${quoted}`);
  const start = header + 30 + data.getUint16(header + 26, true) + data.getUint16(header + 28, true);
  const stored = bytes.subarray(Math.min(start, bytes.length), Math.min(start + entry.compressedSize, bytes.length));
  if (entry.method === 0) return ok(stored);
  const expanded = inflateRaw(stored, entry.size, entry.size);
  if (expanded.ok) return ok(expanded.bytes);
  if (expanded.reason === 'limit')
    return failed('ZipError', `${quoted} expands beyond the ${entry.size} bytes it declares — the archive is damaged`);
  return failed('ZipError', `${quoted} could not be decompressed — the archive is damaged`);
}

export function openZip(bytes: Uint8Array): Result<ZipArchive> {
  const data = view(bytes);
  return attempt(() => {
    if (bytes.length < END_RECORD_BYTES) zipFail('Not a ZIP archive (no end-of-central-directory record)');
    const entries = readDirectory(data, bytes, readDirectoryLocation(data));
    return { entries, read: (entry: ZipEntry) => readEntry(bytes, data, entry) };
  });
}
