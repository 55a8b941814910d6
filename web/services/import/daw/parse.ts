/**
 * Reads the project a bundle holds into a `DawImport`: detection picks the format and the project file,
 * then the format's parser runs. A packed DAWproject is a ZIP opened as a bundle of its own, and may be
 * packed again inside another, up to MAX_PACKING levels.
 */
import { failed, type Result } from '../result';
import { bundleFromZip } from '../bundle/sources';
import type { BundleEntry, ProjectBundle } from '../bundle/projectBundle';
import { readProjectText } from '../containers/projectText';
import { parseAbleton } from './ableton';
import { parseArdour } from './ardour';
import { parseDawproject } from './dawproject';
import { detectDawFormat, type Detection } from './detect';
import { parseFlStudio } from './flstudio';
import { parseLogicPackage } from './logic';
import type { DawImport } from './model';
import { parseReaper } from './reaper';

/** Packages packed inside packages are opened this many levels deep. */
const MAX_PACKING = 3;
const SIGNATURE_WINDOW = 4096;

async function readText(entry: BundleEntry): Promise<Result<string>> {
  const bytes = await entry.read();
  return bytes.ok ? readProjectText(bytes.value) : bytes;
}

/** Whether "<tag" followed by white space or ">" stands within the first characters. */
function hasElement(text: string, tag: string): boolean {
  return new RegExp(`<${tag}[\\s>]`).test(text.slice(0, SIGNATURE_WINDOW));
}

async function parseText(
  entry: BundleEntry,
  signature: string,
  refusal: string,
  parse: (text: string) => Result<DawImport>,
): Promise<Result<DawImport>> {
  const text = await readText(entry);
  if (!text.ok) return text;
  if (!hasElement(text.value, signature)) return failed('DawImportError', refusal);
  return parse(text.value);
}

async function parseUnpackedDawproject(
  bundle: ProjectBundle,
  entry: BundleEntry,
  name: string,
): Promise<Result<DawImport>> {
  const text = await readText(entry);
  if (!text.ok) return text;
  const metadataEntry = bundle.entries.find((candidate) => candidate.path.toLowerCase() === 'metadata.xml');
  const metadata = metadataEntry ? await readText(metadataEntry) : undefined;
  return parseDawproject(text.value, metadata?.ok ? metadata.value : undefined, name);
}

async function parsePackedDawproject(entry: BundleEntry, depth: number): Promise<Result<DawImport>> {
  if (depth >= MAX_PACKING) return failed('DawImportError', 'Project archives are nested too deeply to unpack');
  const bytes = await entry.read();
  if (!bytes.ok) return bytes;
  const inner = bundleFromZip(bytes.value, entry.name);
  if (!inner.ok) return inner;
  const detection = detectDawFormat(inner.value);
  if (!detection.ok) return detection;
  return parseDawProject(inner.value, detection.value, depth + 1);
}

export async function parseDawProject(
  bundle: ProjectBundle,
  detection: Detection,
  depth = 0,
): Promise<Result<DawImport>> {
  const { format, entry, projectName } = detection;
  if (format === 'logic' || format === 'garageband')
    return parseLogicPackage(bundle, format === 'logic' ? 'Logic Pro' : 'GarageBand', projectName);
  if (format === 'unknown' || !entry)
    return failed(
      'UnsupportedDawFormatError',
      'No DAW project file was found in what you dropped.',
      'Supported: Ableton (.als), DAWproject (.dawproject), REAPER (.rpp), Ardour (.ardour), Logic (.logicx) and GarageBand (.band). For Logic and GarageBand, drop the project package itself or a .zip of it.',
    );
  switch (format) {
    case 'ableton':
      return parseText(entry, 'Ableton', 'That .als file does not contain a Live Set', (text) =>
        parseAbleton(text, projectName),
      );
    case 'dawproject':
      return entry.name.toLowerCase() === 'project.xml'
        ? parseUnpackedDawproject(bundle, entry, projectName)
        : parsePackedDawproject(entry, depth);
    case 'reaper':
      return parseText(entry, 'REAPER_PROJECT', 'That .rpp file is not a REAPER project', (text) =>
        parseReaper(text, projectName),
      );
    case 'ardour':
      return parseText(entry, 'Session', 'That .ardour file is not an Ardour session', (text) =>
        parseArdour(text, projectName),
      );
    case 'flstudio': {
      const bytes = await entry.read();
      return bytes.ok ? parseFlStudio(bytes.value, projectName) : bytes;
    }
  }
}

/** Detects and parses in one step. */
export async function importDawProject(bundle: ProjectBundle): Promise<Result<DawImport>> {
  const detection = detectDawFormat(bundle);
  return detection.ok ? parseDawProject(bundle, detection.value) : detection;
}
