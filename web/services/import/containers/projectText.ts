/** Project files that may be gzip-compressed (an Ableton set) or plain text, read as UTF-8. */
import { failed, ok, type Result } from '../result';
import { gunzip } from './inflate';

/** The largest text a compressed project file may expand to. */
export const MAX_PROJECT_TEXT_BYTES = 512 * 1024 * 1024;

const utf8 = new TextDecoder();

function sizeText(bytes: number): string {
  return bytes >= 1024 * 1024 ? `${Math.round(bytes / 1024 / 1024)} MB` : `${bytes} bytes`;
}

export function readProjectText(bytes: Uint8Array, limit = MAX_PROJECT_TEXT_BYTES): Result<string> {
  if (bytes.length < 2 || bytes[0] !== 0x1f || bytes[1] !== 0x8b) return ok(utf8.decode(bytes));
  const expanded = gunzip(bytes, limit);
  if (expanded.ok) return ok(utf8.decode(expanded.bytes));
  if (expanded.reason === 'limit')
    return failed(
      'GzipError',
      `This project file expands to more than ${sizeText(limit)} — it is damaged or not a project file.`,
    );
  return failed(
    'GzipError',
    'This project file is corrupt or incomplete — its compressed data could not be read. Re-copy it from the original location and try again.',
  );
}
