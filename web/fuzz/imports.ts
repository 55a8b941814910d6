/**
 * Fuzz target for the import readers: one input, taken as bytes (each character's low byte) and as the
 * UTF-8 text those bytes spell, goes through the ZIP, gzip, XML and property-list readers, the audio
 * header probe and every project parser. The contract, checked on every input:
 * - no reader throws: each answers a value, or an error of its own kind with a sentence in it;
 * - an imported project holds only finite numbers.
 * A broken contract throws a FuzzFailure naming the reader and what broke.
 */
import fc from 'fast-check';
import { parseAbleton } from '../services/import/daw/ableton';
import { parseArdour } from '../services/import/daw/ardour';
import { parseDawproject } from '../services/import/daw/dawproject';
import { parseFlStudio } from '../services/import/daw/flstudio';
import { parseReaper } from '../services/import/daw/reaper';
import type { DawImport } from '../services/import/daw/model';
import { probeAudioHeader } from '../services/import/containers/audioProbe';
import { findNumberByKey, findTextByKey, parsePlist } from '../services/import/containers/plist';
import { readProjectText } from '../services/import/containers/projectText';
import { parseXml } from '../services/import/containers/xml';
import { openZip } from '../services/import/containers/zip';
import type { ImportErrorName, Result } from '../services/import/result';

export class FuzzFailure extends Error {}

const MAX_ENTRIES_READ = 64;
const TEXT_LIMIT = 1024 * 1024;

function bytesOf(input: string): Uint8Array {
  const bytes = new Uint8Array(input.length);
  for (let i = 0; i < input.length; i++) bytes[i] = input.charCodeAt(i) & 0xff;
  return bytes;
}

/** Runs a reader; a throw, or an error of the wrong kind or without a sentence, breaks the contract. */
function check<T>(reader: string, names: ImportErrorName[], read: () => Result<T>): T | undefined {
  let result: Result<T>;
  try {
    result = read();
  } catch (error) {
    throw new FuzzFailure(`${reader} threw ${String(error)}`, { cause: error });
  }
  if (result.ok) return result.value;
  if (!names.includes(result.error.name)) throw new FuzzFailure(`${reader} failed with a ${result.error.name}`);
  if (result.error.message.trim() === '') throw new FuzzFailure(`${reader} failed without a message`);
  return undefined;
}

/** The path of the first number that is not finite, if any. */
function nonFinite(value: unknown, path: string): string | undefined {
  if (typeof value === 'number') return Number.isFinite(value) ? undefined : path;
  if (typeof value !== 'object' || value === null) return undefined;
  for (const [key, item] of Object.entries(value)) {
    const found = nonFinite(item, `${path}.${key}`);
    if (found) return found;
  }
  return undefined;
}

function checkImport(reader: string, read: () => Result<DawImport>): void {
  const imported = check(reader, ['DawImportError', 'XmlError'], read);
  const bad = imported && nonFinite(imported, 'import');
  if (bad) throw new FuzzFailure(`${reader}: ${bad} is not a finite number`);
}

export function fuzzImports(input: string): void {
  const bytes = bytesOf(input);
  const text = new TextDecoder().decode(bytes);

  const zip = check('openZip', ['ZipError'], () => openZip(bytes));
  if (zip)
    for (const entry of zip.entries.slice(0, MAX_ENTRIES_READ)) check('zip entry', ['ZipError'], () => zip.read(entry));

  const plist = check('parsePlist', ['PlistError'], () => parsePlist(bytes));
  if (plist !== undefined) {
    findNumberByKey(plist, () => true);
    findTextByKey(plist, () => true);
  }
  check('readProjectText', ['GzipError'], () => readProjectText(bytes, TEXT_LIMIT));
  check('parseXml', ['XmlError'], () => parseXml(text, (_tag, parent) => parent === 'Devices'));
  try {
    probeAudioHeader(bytes, bytes.length);
  } catch (error) {
    throw new FuzzFailure(`probeAudioHeader threw ${String(error)}`, { cause: error });
  }
  checkImport('parseAbleton', () => parseAbleton(text, 'fuzz'));
  checkImport('parseDawproject', () => parseDawproject(text, text, 'fuzz'));
  checkImport('parseReaper', () => parseReaper(text, 'fuzz'));
  checkImport('parseArdour', () => parseArdour(text, 'fuzz'));
  checkImport('parseFlStudio', () => parseFlStudio(bytes, 'fuzz'));
}

/** Seeds with bytes overwritten in place: offsets and sizes stay where binary formats expect them. */
function overwrittenSeeds(seeds: readonly string[]): fc.Arbitrary<string> {
  const seed = seeds.length > 0 ? fc.constantFrom(...seeds) : fc.constant('');
  const patch = fc.tuple(fc.nat(), fc.integer({ min: 0, max: 255 }), fc.integer({ min: 1, max: 4 }));
  return fc.tuple(seed, fc.array(patch, { minLength: 1, maxLength: 8 })).map(([text, patches]) => {
    const chars = [...text];
    for (const [at, value, width] of patches) {
      if (chars.length === 0) break;
      for (let i = 0; i < width; i++) chars[(at + i) % chars.length] = String.fromCharCode(i === 0 ? value : 0xff);
    }
    return chars.join('');
  });
}

export default {
  run: fuzzImports,
  structured: overwrittenSeeds,
  encoding: 'latin1' as const,
  tokens: [
    'PK\u0003\u0004',
    'PK\u0001\u0002',
    'PK\u0005\u0006',
    'PK\u0006\u0006',
    'PK\u0006\u0007',
    '\u00ff\u00ff\u00ff\u00ff',
    '\u00ff\u00ff',
    'bplist00',
    '\u00d1',
    '\u00af',
    '\u001f\u008b\u0008',
    '<',
    '>',
    '/>',
    '</',
    '<!--',
    '<![CDATA[',
    '&#x110000;',
    '&amp;',
    '="',
    '<plist>',
    '<dict><key>a</key>',
    '<Ableton>',
    '<LiveSet>',
    '<Project>',
    '<Session>',
    '<REAPER_PROJECT',
    '<TRACK',
    '<ITEM',
    'E 0 90 3c 60',
    'RIFF',
    'RF64',
    'WAVE',
    'fmt ',
    'data',
    'ds64',
    'FORM',
    'AIFC',
    'COMM',
    'FLhd',
    'FLdt',
    'a282240000',
    '@a',
    'b1920',
    '1e308',
    '-1',
    'NaN',
  ],
  extension: 'bin',
};
