/**
 * Writes ZIP archives in the published layout for tests that need what no small committed file holds:
 * tens of thousands of entries with ZIP64 records, and entries whose headers lie about their sizes.
 */
import { deflateRawSync } from 'node:zlib';

export interface EntryToWrite {
  name: string;
  data: Uint8Array;
  /** Deflated when true; stored otherwise. */
  deflate?: boolean;
  /** The uncompressed size the headers claim (the true size by default). */
  claimedSize?: number;
  /** Sizes and offset written as 0xFFFFFFFF with the true values in a ZIP64 extra field. */
  zip64Fields?: boolean;
}

export interface ZipOptions {
  /** ZIP64 end record and locator, with the classic end record's fields set to their "see ZIP64" values. */
  zip64?: boolean;
  comment?: string;
}

const encoder = new TextEncoder();

function header(size: number): DataView {
  return new DataView(new ArrayBuffer(size));
}

export function writeZip(entries: EntryToWrite[], options: ZipOptions = {}): Uint8Array {
  const parts: Uint8Array[] = [];
  const directory: Uint8Array[] = [];
  let offset = 0;
  for (const entry of entries) {
    const name = encoder.encode(entry.name);
    const body = entry.deflate ? new Uint8Array(deflateRawSync(entry.data)) : entry.data;
    const size = entry.claimedSize ?? entry.data.length;
    const local = header(30);
    local.setUint32(0, 0x04034b50, true);
    local.setUint16(8, entry.deflate ? 8 : 0, true);
    local.setUint32(18, body.length, true);
    local.setUint32(22, size, true);
    local.setUint16(26, name.length, true);
    parts.push(new Uint8Array(local.buffer), name, body);

    const extra = header(entry.zip64Fields ? 28 : 0);
    if (entry.zip64Fields) {
      extra.setUint16(0, 1, true);
      extra.setUint16(2, 24, true);
      extra.setBigUint64(4, BigInt(size), true);
      extra.setBigUint64(12, BigInt(body.length), true);
      extra.setBigUint64(20, BigInt(offset), true);
    }
    const wide = (value: number): number => (entry.zip64Fields ? 0xffffffff : value);
    const record = header(46);
    record.setUint32(0, 0x02014b50, true);
    record.setUint16(10, entry.deflate ? 8 : 0, true);
    record.setUint32(20, wide(body.length), true);
    record.setUint32(24, wide(size), true);
    record.setUint16(28, name.length, true);
    record.setUint16(30, extra.byteLength, true);
    record.setUint32(42, wide(offset), true);
    directory.push(new Uint8Array(record.buffer), name, new Uint8Array(extra.buffer));
    offset += 30 + name.length + body.length;
  }
  const directoryOffset = offset;
  const directorySize = directory.reduce((sum, part) => sum + part.length, 0);
  const tail: Uint8Array[] = [];
  if (options.zip64) {
    const record = header(56);
    record.setUint32(0, 0x06064b50, true);
    record.setBigUint64(4, 44n, true);
    record.setBigUint64(24, BigInt(entries.length), true);
    record.setBigUint64(32, BigInt(entries.length), true);
    record.setBigUint64(40, BigInt(directorySize), true);
    record.setBigUint64(48, BigInt(directoryOffset), true);
    const locator = header(20);
    locator.setUint32(0, 0x07064b50, true);
    locator.setBigUint64(8, BigInt(directoryOffset + directorySize), true);
    locator.setUint32(16, 1, true);
    tail.push(new Uint8Array(record.buffer), new Uint8Array(locator.buffer));
  }
  const comment = encoder.encode(options.comment ?? '');
  const end = header(22);
  end.setUint32(0, 0x06054b50, true);
  end.setUint16(8, options.zip64 ? 0xffff : entries.length, true);
  end.setUint16(10, options.zip64 ? 0xffff : entries.length, true);
  end.setUint32(12, options.zip64 ? 0xffffffff : directorySize, true);
  end.setUint32(16, options.zip64 ? 0xffffffff : directoryOffset, true);
  end.setUint16(20, comment.length, true);
  tail.push(new Uint8Array(end.buffer), comment);
  return new Uint8Array(Buffer.concat([...parts, ...directory, ...tail]));
}
