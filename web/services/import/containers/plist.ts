/**
 * Property lists in binary ("bplist00") and XML form, decoded into plain values: dictionaries as Maps
 * (keys keep their order and any text is a safe key), byte strings as Uint8Array, UIDs as `PlistUid`.
 * In a binary list every object is decoded once and shared wherever it is referred to, so a file whose
 * objects refer many times to the same ones costs no more than its size; a reference back into an object
 * still being decoded fails with "Cyclic object reference".
 */
import { attempt, fail, failed, type Result } from '../result';
import { parseXml, type XmlElement } from './xml';

export class PlistUid {
  constructor(readonly value: number) {}
}

export type PlistValue =
  null | boolean | number | string | Date | Uint8Array | PlistUid | PlistValue[] | Map<string, PlistValue>;

export type PlistDict = Map<string, PlistValue>;

/** How deeply lists and dictionaries may nest; deeper files are refused rather than exhaust the stack. */
export const MAX_PLIST_DEPTH = 512;

const APPLE_EPOCH_MS = Date.UTC(2001, 0, 1);
const BINARY_MAGIC = 'bplist00';
const TRAILER_BYTES = 32;

function plistFail(message: string): never {
  return fail('PlistError', message);
}

function tooDeep(): never {
  return plistFail('Property list nests too deeply');
}

class BinaryPlist {
  private readonly data: DataView;
  private readonly offsetSize: number;
  private readonly refSize: number;
  private readonly count: number;
  private readonly tableOffset: number;
  /** The end of the object area: objects must lie before the trailer. */
  private readonly end: number;
  private readonly decoded = new Map<number, PlistValue>();
  private readonly decoding = new Set<number>();
  readonly top: number;

  constructor(private readonly bytes: Uint8Array) {
    if (bytes.length < 40) plistFail('Binary plist too short');
    this.data = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const trailer = bytes.length - TRAILER_BYTES;
    this.end = trailer;
    this.offsetSize = this.data.getUint8(trailer + 6);
    this.refSize = this.data.getUint8(trailer + 7);
    if (this.offsetSize < 1 || this.offsetSize > 8 || this.refSize < 1 || this.refSize > 8)
      plistFail('Binary plist trailer is malformed');
    this.count = this.uint(trailer + 8, 8);
    this.top = this.uint(trailer + 16, 8);
    this.tableOffset = this.uint(trailer + 24, 8);
    if (this.tableOffset + this.count * this.offsetSize > trailer)
      plistFail('Binary plist offset table runs past end of file');
  }

  /** An unsigned big-endian integer of 1–8 bytes (above 2^53 it loses precision, which no offset reaches). */
  private uint(at: number, size: number): number {
    let value = 0;
    for (let i = 0; i < size; i++) value = value * 256 + this.data.getUint8(at + i);
    return value;
  }

  private need(at: number, length: number): void {
    if (at + length > this.end) plistFail('Object data runs past end of file');
  }

  object(ref: number, depth: number): PlistValue {
    if (ref >= this.count) plistFail('Object reference out of range');
    const known = this.decoded.get(ref);
    if (known !== undefined) return known;
    if (this.decoding.has(ref)) plistFail('Cyclic object reference');
    if (depth > MAX_PLIST_DEPTH) tooDeep();
    const offset = this.uint(this.tableOffset + ref * this.offsetSize, this.offsetSize);
    if (offset >= this.end) plistFail('Object offset out of range');
    this.decoding.add(ref);
    const value = this.decode(offset, depth);
    this.decoding.delete(ref);
    this.decoded.set(ref, value);
    return value;
  }

  /** The size from the marker's low nibble, or from the integer that follows when the nibble is 15. */
  private length(offset: number, info: number): [length: number, start: number] {
    if (info !== 15) return [info, offset + 1];
    this.need(offset + 1, 1);
    const marker = this.data.getUint8(offset + 1);
    if (marker >> 4 !== 1) plistFail('Malformed length marker');
    const size = 2 ** (marker & 15);
    const length = this.integer(offset + 2, size);
    if (length < 0) plistFail('Malformed length marker');
    return [length, offset + 2 + size];
  }

  private integer(at: number, size: number): number {
    this.need(at, size);
    if (size < 8) return this.uint(at, size);
    const tail = at + size - 8;
    if (size > 8) return this.uint(tail, 8);
    return this.data.getInt32(tail) * 0x100000000 + this.data.getUint32(tail + 4);
  }

  private decode(offset: number, depth: number): PlistValue {
    const marker = this.data.getUint8(offset);
    const type = marker >> 4;
    const info = marker & 15;
    switch (type) {
      case 0:
        return info === 8 ? false : info === 9 ? true : null;
      case 1:
        return this.integer(offset + 1, 2 ** info);
      case 2:
        this.need(offset + 1, info === 2 ? 4 : 8);
        return info === 2 ? this.data.getFloat32(offset + 1) : this.data.getFloat64(offset + 1);
      case 3:
        this.need(offset + 1, 8);
        return new Date(APPLE_EPOCH_MS + this.data.getFloat64(offset + 1) * 1000);
      case 4: {
        const [length, start] = this.length(offset, info);
        this.need(start, length);
        return this.bytes.slice(start, start + length);
      }
      case 5: {
        const [length, start] = this.length(offset, info);
        this.need(start, length);
        return new TextDecoder('latin1').decode(this.bytes.subarray(start, start + length));
      }
      case 6: {
        const [length, start] = this.length(offset, info);
        this.need(start, length * 2);
        return new TextDecoder('utf-16be').decode(this.bytes.subarray(start, start + length * 2));
      }
      case 8:
        return new PlistUid(this.integer(offset + 1, info + 1));
      case 10:
      case 12: {
        const [length, start] = this.length(offset, info);
        this.need(start, length * this.refSize);
        const list: PlistValue[] = [];
        for (let i = 0; i < length; i++)
          list.push(this.object(this.uint(start + i * this.refSize, this.refSize), depth + 1));
        return list;
      }
      case 13: {
        const [length, start] = this.length(offset, info);
        this.need(start, 2 * length * this.refSize);
        const dict: PlistDict = new Map();
        for (let i = 0; i < length; i++) {
          const key = this.object(this.uint(start + i * this.refSize, this.refSize), depth + 1);
          const value = this.object(this.uint(start + (length + i) * this.refSize, this.refSize), depth + 1);
          dict.set(keyText(key), value);
        }
        return dict;
      }
      default:
        return null;
    }
  }
}

function keyText(key: PlistValue): string {
  if (key instanceof PlistUid) return String(key.value);
  if (key instanceof Date) return Number.isNaN(key.getTime()) ? '' : key.toISOString();
  return typeof key === 'object' && key !== null ? '' : String(key);
}

function xmlValue(element: XmlElement, depth: number): PlistValue {
  if (depth > MAX_PLIST_DEPTH) tooDeep();
  const text = element.text ?? '';
  switch (element.tag) {
    case 'true':
      return true;
    case 'false':
      return false;
    case 'integer':
    case 'real': {
      const value = Number(text.trim());
      return Number.isFinite(value) ? value : 0;
    }
    case 'date':
      return new Date(text.trim());
    case 'array':
      return element.children.map((item) => xmlValue(item, depth + 1));
    case 'dict': {
      const dict: PlistDict = new Map();
      const items = element.children;
      for (let i = 0; i < items.length; i++) {
        const key = items[i] as XmlElement;
        const value = items[i + 1];
        if (key.tag !== 'key' || !value) continue;
        dict.set(key.text ?? '', xmlValue(value, depth + 1));
        i++;
      }
      return dict;
    }
    default:
      return text; // "string", and "data" as its text stands
  }
}

const ascii = new TextDecoder('latin1');
const utf8 = new TextDecoder();

export function parsePlist(bytes: Uint8Array): Result<PlistValue> {
  if (ascii.decode(bytes.subarray(0, 8)) === BINARY_MAGIC) {
    return attempt(() => {
      const list = new BinaryPlist(bytes);
      return list.object(list.top, 0);
    });
  }
  const text = utf8.decode(bytes);
  if (!text.includes('<plist')) return failed('PlistError', 'Not a property list');
  const document = parseXml(text);
  if (!document.ok) return failed('PlistError', document.error.message);
  return attempt(() => {
    const top = document.value.children.find((element) => element.tag === 'dict' || element.tag === 'array');
    return top ? xmlValue(top, 0) : new Map<string, PlistValue>();
  });
}

/** How many levels of dictionaries and lists a key search descends. */
export const MAX_SEARCH_DEPTH = 12;

function search(
  value: PlistValue,
  matches: (key: string) => boolean,
  accept: (found: PlistValue) => PlistValue | undefined,
): PlistValue | undefined {
  // Shared objects are searched once: a list that refers to one dictionary a thousand times at each of
  // twelve levels would otherwise take a thousand to the twelfth steps.
  const seen = new Set<object>();
  const visit = (node: PlistValue, depth: number): PlistValue | undefined => {
    if (depth > MAX_SEARCH_DEPTH || typeof node !== 'object' || node === null || seen.has(node)) return undefined;
    seen.add(node);
    if (node instanceof Map) {
      for (const [key, item] of node) {
        if (!matches(key)) continue;
        const found = accept(item);
        if (found !== undefined) return found;
      }
      for (const item of node.values()) {
        const found = visit(item, depth + 1);
        if (found !== undefined) return found;
      }
    } else if (Array.isArray(node)) {
      for (const item of node) {
        const found = visit(item, depth + 1);
        if (found !== undefined) return found;
      }
    }
    return undefined;
  };
  return visit(value, 0);
}

/** The first number (or numeric text) under a key that `matches`, searched as described above. */
export function findNumberByKey(value: PlistValue, matches: (key: string) => boolean): number | undefined {
  const found = search(value, matches, (item) => {
    if (typeof item === 'number' && Number.isFinite(item)) return item;
    if (typeof item === 'string' && item.trim() !== '' && Number.isFinite(Number(item))) return Number(item);
    return undefined;
  });
  return typeof found === 'number' ? found : undefined;
}

/** The first non-blank text under a key that `matches`. */
export function findTextByKey(value: PlistValue, matches: (key: string) => boolean): string | undefined {
  const found = search(value, matches, (item) => (typeof item === 'string' && item.trim() !== '' ? item : undefined));
  return typeof found === 'string' ? found : undefined;
}
