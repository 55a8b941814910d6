/**
 * What an audio file's header says about it — rate, channels, duration, a BWF timeline position, an ACID
 * tempo — read from its first bytes, without decoding. WAV, RF64 (sizes from its "ds64" chunk) and AIFF /
 * AIFF-C. A file whose header claims more data than it holds is marked truncated and given the duration of
 * what it holds. Anything unreadable gives no result; the caller then decodes the file instead.
 */

import type { Result } from '../result';

export interface AudioProbe {
  sampleRate: number;
  channels: number;
  /** Seconds of audio the file actually holds. */
  duration: number;
  /** Seconds on the recording's timeline (a BWF time reference), when the file carries one. */
  timelinePosition?: number;
  /** Beats per minute from an ACID chunk. */
  tempo?: number;
  truncated: boolean;
}

/** How much of a file the probe reads. */
export const PROBE_BYTES = 256 * 1024;
/** A header may claim up to 1 % more data than the file holds before it counts as truncated. */
const TRUNCATION_SLACK = 1.01;

interface Chunk {
  id: string;
  /** Where the chunk's body starts. */
  body: number;
  size: number;
}

function chunkId(data: DataView, at: number): string {
  return String.fromCharCode(data.getUint8(at), data.getUint8(at + 1), data.getUint8(at + 2), data.getUint8(at + 3));
}

/** The chunks from byte 12, each padded to even length; the walk stops at `last` or a zero-sized chunk. */
function* chunks(data: DataView, littleEndian: boolean, last: string): Generator<Chunk> {
  let at = 12;
  while (at + 8 <= data.byteLength) {
    const chunk = { id: chunkId(data, at), body: at + 8, size: data.getUint32(at + 4, littleEndian) };
    yield chunk;
    if (chunk.id === last || chunk.size === 0) return;
    at = chunk.body + chunk.size + (chunk.size % 2);
  }
}

/** The 80-bit extended float of an AIFF sample rate. */
function extended(data: DataView, at: number): number {
  const exponent = data.getUint16(at) & 0x7fff;
  const mantissa = data.getUint32(at + 2) * 2 ** 32 + data.getUint32(at + 6);
  return mantissa === 0 ? 0 : mantissa * 2 ** (exponent - 16383 - 63);
}

function probeAiff(data: DataView, fileSize: number): AudioProbe | undefined {
  let channels = 0;
  let frames = 0;
  let bits = 0;
  let sampleRate = 0;
  let dataBytes = 0;
  let dataStart = 12;
  for (const chunk of chunks(data, false, 'SSND')) {
    if (chunk.id === 'COMM' && chunk.size >= 18 && chunk.body + 18 <= data.byteLength) {
      channels = data.getUint16(chunk.body);
      frames = data.getUint32(chunk.body + 2);
      bits = data.getUint16(chunk.body + 6);
      sampleRate = extended(data, chunk.body + 8);
    } else if (chunk.id === 'SSND') {
      dataBytes = Math.max(0, chunk.size - 8);
      dataStart = chunk.body + 8;
    }
  }
  if (!(sampleRate > 0) || channels === 0 || frames === 0) return undefined;
  const held = fileSize - dataStart;
  const frameBytes = channels * Math.max(1, Math.ceil(bits / 8));
  const fitting = Math.floor(Math.max(0, Math.min(dataBytes || held, held)) / frameBytes);
  const truncated = frames > TRUNCATION_SLACK * fitting;
  return { sampleRate, channels, duration: (truncated ? fitting : frames) / sampleRate, truncated };
}

function probeWave(data: DataView, fileSize: number, rf64: boolean): AudioProbe | undefined {
  let channels = 0;
  let sampleRate = 0;
  let byteRate = 0;
  let bits = 0;
  let timeReference = 0;
  let tempo: number | undefined;
  let declared = 0;
  let dataStart = 44;
  let ds64DataSize: number | undefined;
  for (const { id, body, size } of chunks(data, true, 'data')) {
    const fits = (length: number): boolean => size >= length && body + length <= data.byteLength;
    if (id === 'fmt ' && fits(16)) {
      channels = data.getUint16(body + 2, true);
      sampleRate = data.getUint32(body + 4, true);
      byteRate = data.getUint32(body + 8, true);
      bits = data.getUint16(body + 14, true);
    } else if (id === 'ds64' && rf64 && fits(16)) {
      ds64DataSize = data.getUint32(body + 12, true) * 2 ** 32 + data.getUint32(body + 8, true);
    } else if (id === 'bext' && fits(346)) {
      timeReference = data.getUint32(body + 342, true) * 2 ** 32 + data.getUint32(body + 338, true);
    } else if (id === 'acid' && fits(24)) {
      const bpm = data.getFloat32(body + 20, true);
      if (bpm >= 20 && bpm <= 400) tempo = bpm;
    } else if (id === 'data') {
      declared = size === 0xffffffff && ds64DataSize !== undefined ? ds64DataSize : size;
      dataStart = body;
    }
  }
  if (sampleRate === 0 || channels === 0) return undefined;
  const rate = byteRate || channels * Math.max(1, Math.ceil(bits / 8)) * sampleRate;
  const held = Math.max(0, fileSize - dataStart);
  const available = Math.min(declared || held, held);
  const probe: AudioProbe = {
    sampleRate,
    channels,
    duration: available / rate,
    truncated: declared > TRUNCATION_SLACK * available,
  };
  if (timeReference > 0) probe.timelinePosition = timeReference / sampleRate;
  if (tempo !== undefined) probe.tempo = tempo;
  return probe;
}

/** A file whose first bytes can be read without the rest (a bundle entry). */
export interface HeadReadable {
  size: number;
  readHead(length: number): Promise<Result<Uint8Array>>;
}

/** Probes a file from its first PROBE_BYTES; a file that cannot be read gives no result. */
export async function probeAudioFile(file: HeadReadable): Promise<AudioProbe | undefined> {
  const head = await file.readHead(PROBE_BYTES);
  return head.ok ? probeAudioHeader(head.value, file.size) : undefined;
}

/**
 * Reads the header from `head` (the file's first bytes, at most PROBE_BYTES are looked at) of a file of
 * `fileSize` bytes.
 */
export function probeAudioHeader(head: Uint8Array, fileSize: number): AudioProbe | undefined {
  if (fileSize < 32 || head.length < 12) return undefined;
  const data = new DataView(head.buffer, head.byteOffset, Math.min(head.byteLength, PROBE_BYTES));
  const container = chunkId(data, 0);
  const form = chunkId(data, 8);
  if (container === 'FORM' && (form === 'AIFF' || form === 'AIFC')) return probeAiff(data, fileSize);
  if ((container === 'RIFF' || container === 'RF64') && form === 'WAVE')
    return probeWave(data, fileSize, container === 'RF64');
  return undefined;
}
