/**
 * Logic Pro and GarageBand packages. The arrangement is stored in a closed binary format, so only what
 * lies beside it is recovered: the settings in the package's property lists and the audio files, grouped
 * into tracks by their names. Clips are left for the importer to place and measure.
 */
import { ok, type Result } from '../result';
import { extensionOf, type BundleEntry, type ProjectBundle } from '../bundle/projectBundle';
import { findNumberByKey, findTextByKey, parsePlist, type PlistDict, type PlistValue } from '../containers/plist';
import {
  DEFAULT_BPM,
  finishImport,
  makeClip,
  makeTrack,
  studioTempo,
  type DawImport,
  type DawImportTrack,
} from './model';

export type PackageApp = 'Logic Pro' | 'GarageBand';

const MAX_SETTINGS_LISTS = 8;
const AUDIO_EXTENSIONS = ['wav', 'aif', 'aiff', 'caf', 'm4a', 'mp3', 'flac', 'ogg'];
const NOT_ARRANGEMENT_AUDIO = [
  'undo data/',
  'output/',
  'resources/',
  'sampler instruments/',
  'ultrabeat samples/',
  'impulse responses/',
  'movie files/',
  'project file backups/',
];
const PLUGIN_CONTENT_KEYS = ['SamplerInstrumentsFiles', 'ImpulsResponsesFiles', 'UltrabeatFiles', 'QuicksamplerFiles'];
const PRESET_EXTENSIONS = new Set(['exs', 'sdir', 'pst', 'cst']);

function settingsRank(path: string): number {
  const lower = path.toLowerCase();
  if (lower.includes('metadata.plist')) return 5;
  if (lower.includes('projectinformation')) return 4;
  if (lower.includes('documentinfo')) return 3;
  if (lower.includes('displaystate')) return 1;
  return 2;
}

async function readSettings(bundle: ProjectBundle): Promise<PlistDict[]> {
  const lists = bundle
    .byExt('plist')
    .filter((entry) => !entry.path.toLowerCase().includes('project file backups/'))
    .map((entry, index) => ({ entry, index, rank: settingsRank(entry.path) }))
    .sort((a, b) => b.rank - a.rank || a.index - b.index)
    .slice(0, MAX_SETTINGS_LISTS);
  const dicts: PlistDict[] = [];
  for (const { entry } of lists) {
    const bytes = await entry.read();
    if (!bytes.ok) continue;
    const value = parsePlist(bytes.value);
    if (value.ok && value.value instanceof Map) dicts.push(value.value);
  }
  return dicts;
}

/** The first list's answer that is defined. */
function first<T>(dicts: PlistDict[], read: (dict: PlistDict) => T | undefined): T | undefined {
  for (const dict of dicts) {
    const value = read(dict);
    if (value !== undefined) return value;
  }
  return undefined;
}

const asNumber = (value: PlistValue | undefined): number | undefined =>
  typeof value === 'number' && Number.isFinite(value) ? value : undefined;
const asText = (value: PlistValue | undefined): string | undefined => (typeof value === 'string' ? value : undefined);
const asTexts = (value: PlistValue | undefined): string[] =>
  Array.isArray(value) ? value.filter((item): item is string => typeof item === 'string') : [];

interface Settings {
  tempo?: number;
  timeSignature?: [number, number];
  key?: string;
  trackCount?: number;
  audioFiles: string[];
  pluginContent: string[];
  producer?: string;
  name?: string;
}

function readSignaturePart(dicts: PlistDict[], key: string, search: RegExp): number | undefined {
  const value = first(
    dicts,
    (dict) => asNumber(dict.get(key)) ?? findNumberByKey(dict, (candidate) => search.test(candidate)),
  );
  return value !== undefined && value >= 1 && value <= 32 ? Math.round(value) : undefined;
}

function readSettingsValues(dicts: PlistDict[]): Settings {
  const rawTempo = first(
    dicts,
    (dict) =>
      asNumber(dict.get('BeatsPerMinute')) ?? findNumberByKey(dict, (key) => /beatsperminute|^tempo$|^bpm$/i.test(key)),
  );
  const scaled = rawTempo !== undefined && rawTempo > 1000 ? rawTempo / 1000 : rawTempo;
  const numerator = readSignaturePart(dicts, 'SongSignatureNumerator', /signaturenumerator|beatspermeasure/i);
  const denominator = readSignaturePart(dicts, 'SongSignatureDenominator', /signaturedenominator|beatvalue/i);
  const key = first(dicts, (dict) => {
    const songKey = asText(dict.get('SongKey'));
    const gender = asText(dict.get('SongGenderKey'));
    return songKey !== undefined && gender !== undefined ? `${songKey} ${gender}` : undefined;
  });
  const variant = first(dicts, (dict) => {
    const names = dict.get('VariantNames');
    const text = names instanceof Map ? asText(names.get('0')) : undefined;
    return text !== undefined && !text.includes('{') ? text : undefined;
  });
  const settings: Settings = {
    audioFiles: first(dicts, (dict) => (dict.has('AudioFiles') ? asTexts(dict.get('AudioFiles')) : undefined)) ?? [],
    pluginContent: PLUGIN_CONTENT_KEYS.flatMap(
      (key) => first(dicts, (dict) => (dict.has(key) ? asTexts(dict.get(key)) : undefined)) ?? [],
    ),
  };
  if (scaled !== undefined && scaled >= 20 && scaled <= 400) settings.tempo = scaled;
  if (numerator !== undefined || denominator !== undefined) settings.timeSignature = [numerator ?? 4, denominator ?? 4];
  if (key) settings.key = key;
  const trackCount = first(dicts, (dict) => asNumber(dict.get('NumberOfTracks')));
  if (trackCount !== undefined) settings.trackCount = trackCount;
  const producer = first(dicts, (dict) => asText(dict.get('LastSavedFrom')));
  if (producer) settings.producer = producer;
  const name =
    variant ??
    first(dicts, (dict) =>
      findTextByKey(dict, (candidate) => /^(projectname|songname|title|displayname)$/i.test(candidate)),
    );
  if (name) settings.name = name;
  return settings;
}

/** "Vocals#2" → Vocals, 2; "Guitar_01" → Guitar, 1; anything else is its own name with order 0. */
export function splitTakeName(fileName: string): { name: string; order: number } {
  const stem = fileName.replace(/\.[^.]*$/, '');
  const match = /^(.*)#(\d+)$/.exec(stem) ?? /^(.*)[ _-](\d{1,3})$/.exec(stem);
  if (!match) return { name: stem.trim() || stem, order: 0 };
  return { name: (match[1] as string).trim() || stem, order: Number(match[2]) };
}

function presetName(path: string): string {
  const segments = path.split('/');
  const file = segments[segments.length - 1] ?? '';
  if (PRESET_EXTENSIONS.has(extensionOf(file)) || segments.length === 1) return file.replace(/\.[^.]*$/, '');
  return segments[segments.length - 2] ?? file;
}

function arrangementAudio(bundle: ProjectBundle, settings: Settings, warnings: string[]): BundleEntry[] {
  const inside = bundle
    .byExt(...AUDIO_EXTENSIONS)
    .filter((entry) => !NOT_ARRANGEMENT_AUDIO.some((folder) => entry.path.toLowerCase().includes(folder)))
    .sort((a, b) => (a.path < b.path ? -1 : a.path > b.path ? 1 : 0));
  if (settings.audioFiles.length === 0) return inside;
  const resolved = [...new Set(settings.audioFiles.flatMap((reference) => bundle.resolve(reference) ?? []))];
  if (resolved.length === 0) return inside;
  const unreferenced = inside.filter((entry) => !resolved.includes(entry)).length;
  const outside =
    settings.audioFiles.length - settings.audioFiles.filter((reference) => bundle.resolve(reference)).length;
  if (unreferenced > 0)
    warnings.push(`${unreferenced} audio file(s) in the package aren't referenced by the project and were skipped`);
  if (outside > 0)
    warnings.push(`${outside} referenced file(s) are stored outside the package and could not be included`);
  return resolved;
}

export async function parseLogicPackage(
  bundle: ProjectBundle,
  app: PackageApp,
  projectName: string,
): Promise<Result<DawImport>> {
  const settings = readSettingsValues(await readSettings(bundle));
  const warnings: string[] = [
    `${app} stores its arrangement in a closed binary format, so clip positions, mixer settings and plugins could not be read. Audio and project settings were recovered.`,
  ];
  if (settings.tempo === undefined)
    warnings.push('No tempo found in the package — imported at 120 BPM, set the project tempo manually');
  const bpm = studioTempo(settings.tempo ?? DEFAULT_BPM, warnings);

  const audio = arrangementAudio(bundle, settings, warnings);
  const byName = new Map<string, { entry: BundleEntry; order: number }[]>();
  for (const entry of audio) {
    const { name, order } = splitTakeName(entry.name);
    byName.set(name, [...(byName.get(name) ?? []), { entry, order }]);
  }
  const tracks: DawImportTrack[] = [...byName].map(([name, takes]) =>
    makeTrack({
      name,
      kind: 'audio',
      clips: takes
        .sort((a, b) => a.order - b.order || (a.entry.name < b.entry.name ? -1 : a.entry.name > b.entry.name ? 1 : 0))
        .map(({ entry }) =>
          makeClip({
            name: entry.name,
            startTime: 0,
            duration: 0,
            mediaPath: entry.path,
            startUnknown: true,
            durationUnknown: true,
          }),
        ),
    }),
  );
  if (audio.length === 0)
    warnings.push(
      `No audio found inside the ${app} package. If the project references files stored outside it, save a copy with assets included and try again.`,
    );
  const coreAudio = audio.filter((entry) => extensionOf(entry.path) === 'caf').length;
  if (coreAudio > 0)
    warnings.push(
      `${coreAudio} Core Audio (.caf) file(s) may not play in this browser — convert them to WAV in ${app} first`,
    );
  if (settings.trackCount !== undefined && settings.trackCount > tracks.length)
    warnings.push(
      `The original session had ${settings.trackCount} tracks; ${tracks.length} could be rebuilt from its audio. Software instrument and MIDI tracks leave no audio behind, so they cannot be recovered.`,
    );
  if (settings.key) warnings.push(`Source project key: ${settings.key}`);
  const presets = [...new Set(settings.pluginContent.map(presetName).filter((name) => name !== ''))];
  if (presets.length > 0)
    warnings.push(
      `${presets.length} instrument/effect preset(s) were loaded in the original and are not recreated: ${presets.slice(0, 6).join(', ')}${presets.length > 6 ? '…' : ''}`,
    );
  return ok(
    finishImport({
      format: app === 'Logic Pro' ? 'logic' : 'garageband',
      producer: settings.producer ?? app,
      name: settings.name ?? projectName,
      bpm,
      timeSignature: settings.timeSignature ?? [4, 4],
      tracks,
      warnings,
      salvaged: true,
    }),
  );
}
