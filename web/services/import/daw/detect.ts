/** Which program's project a bundle holds, and which of its entries is the project file. */
import { failed, ok, type Result } from '../result';
import type { BundleEntry, ProjectBundle } from '../bundle/projectBundle';
import type { DawFormat } from './model';

export interface Detection {
  format: DawFormat | 'unknown';
  /** The project file (absent for packages read as a whole: Logic Pro and GarageBand). */
  entry?: BundleEntry;
  projectName: string;
}

const PRO_TOOLS = ['ptx', 'pts', 'ptf'];
const EXPORTS_DAWPROJECT = ['song', 'cpr', 'aup3', 'sesx', 'mmp', 'mmpz', 'bwproject'];

function stem(name: string): string {
  return name.replace(/\.[^.]*$/, '');
}

function inBackupFolder(entry: BundleEntry): boolean {
  return entry.path
    .split('/')
    .slice(0, -1)
    .some((folder) => folder.toLowerCase() === 'backup');
}

/** Not in a "backup" folder when possible, then the fewest path segments, then the largest. */
export function preferredEntry(candidates: BundleEntry[]): BundleEntry | undefined {
  const outsideBackups = candidates.filter((entry) => !inBackupFolder(entry));
  const pool = outsideBackups.length > 0 ? outsideBackups : candidates;
  return [...pool].sort((a, b) => a.path.split('/').length - b.path.split('/').length || b.size - a.size)[0];
}

function found(format: DawFormat, candidates: BundleEntry[], projectName?: string): Result<Detection> {
  const entry = preferredEntry(candidates) as BundleEntry;
  return ok({ format, entry, projectName: projectName ?? stem(entry.name) });
}

function logicPackage(bundle: ProjectBundle): DawFormat | undefined {
  const root = bundle.root.toLowerCase();
  if (root.endsWith('.logicx') || root.endsWith('.logic')) return 'logic';
  if (root.endsWith('.band')) return 'garageband';
  const paths = bundle.entries.map((entry) => entry.path.toLowerCase());
  if (paths.includes('projectdata')) return 'garageband';
  if (paths.some((path) => /(^|\/)alternatives\/\d+\/projectdata$/.test(path))) return 'logic';
  return undefined;
}

export function detectDawFormat(bundle: ProjectBundle): Result<Detection> {
  const withExt = (...extensions: string[]): BundleEntry[] => bundle.byExt(...extensions);
  const rootName = stem(bundle.root);
  const sets = withExt('als');
  if (sets.length > 0) return found('ableton', sets);
  const unpacked = bundle.entries.filter((entry) => entry.name.toLowerCase() === 'project.xml');
  if (unpacked.length > 0) return found('dawproject', unpacked, rootName);
  for (const [extension, format] of [
    ['dawproject', 'dawproject'],
    ['rpp', 'reaper'],
    ['ardour', 'ardour'],
  ] as const) {
    const candidates = withExt(extension);
    if (candidates.length > 0) return found(format, candidates);
  }
  const packageFormat = logicPackage(bundle);
  if (packageFormat) return ok({ format: packageFormat, projectName: rootName });
  const flp = withExt('flp');
  if (flp.length > 0) return found('flstudio', flp);
  if (withExt(...PRO_TOOLS).length > 0)
    return failed(
      'UnsupportedDawFormatError',
      'Pro Tools sessions are encrypted and cannot be read outside Pro Tools.',
      'In Pro Tools choose File → Export → Session as AAF/OMF, then import that file with Export ▸ AAF / OMF for film & post.',
    );
  if (withExt(...EXPORTS_DAWPROJECT).length > 0)
    return failed(
      'UnsupportedDawFormatError',
      'That project format is not supported yet.',
      'Studio One, Cubase and Bitwig can all export a .dawproject file, which imports here with full tracks, clips and media.',
    );
  if (withExt('mid', 'midi').length > 0)
    return failed(
      'UnsupportedDawFormatError',
      'That looks like a MIDI file rather than a DAW project.',
      'Use the MIDI import in the header menu to bring .mid files in as MIDI tracks.',
    );
  return ok({ format: 'unknown', projectName: rootName });
}
