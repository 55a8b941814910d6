import { normalizePlugin, type PluginInfo, type ScanReply } from './pluginRecords';

/**
 * The plug-in catalogue as a value, and every change to it as a pure function of the old value.
 * `catalogueStore` keeps the page's one copy, persists it and notifies subscribers.
 */
export interface PluginCatalogue {
  version: 1;
  plugins: PluginInfo[];
  quarantined: string[];
  failures: Record<string, string>;
  lastScan?: number;
  searchPaths: string[];
}

export interface CatalogueFailure {
  path: string;
  error: string;
  quarantined: boolean;
}

export const CATALOGUE_STORAGE_KEY = 'quorvale.plugins.catalog';

export function emptyCatalogue(): PluginCatalogue {
  return { version: 1, plugins: [], quarantined: [], failures: {}, searchPaths: [] };
}

function strings(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((item): item is string => typeof item === 'string') : [];
}

// Object.fromEntries defines own properties, so a bundle path such as "__proto__" stays a plain key.
function readFailures(value: unknown): Record<string, string> {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return {};
  return Object.fromEntries(
    Object.entries(value).filter((entry): entry is [string, string] => typeof entry[1] === 'string'),
  );
}

/** Reads a stored catalogue; anything unreadable or of another version gives the empty one. */
export function parseCatalogue(stored: string | null): PluginCatalogue {
  if (stored === null) return emptyCatalogue();
  let value: unknown;
  try {
    value = JSON.parse(stored);
  } catch {
    return emptyCatalogue();
  }
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return emptyCatalogue();
  const record = value as Record<string, unknown>;
  if (record.version !== 1) return emptyCatalogue();
  const catalogue: PluginCatalogue = {
    version: 1,
    plugins: Array.isArray(record.plugins)
      ? record.plugins.map(normalizePlugin).filter((plugin): plugin is PluginInfo => plugin !== undefined)
      : [],
    quarantined: strings(record.quarantined),
    failures: readFailures(record.failures),
    searchPaths: strings(record.searchPaths),
  };
  if (typeof record.lastScan === 'number' && Number.isFinite(record.lastScan)) catalogue.lastScan = record.lastScan;
  return catalogue;
}

export function serializeCatalogue(catalogue: PluginCatalogue): string {
  return JSON.stringify(catalogue);
}

export function nativePlugins(catalogue: PluginCatalogue): PluginInfo[] {
  return catalogue.plugins.filter((plugin) => plugin.format !== 'wam');
}

/** Web plug-ins are added by hand and survive; everything native is replaced by what the scan found. */
export function applyScan(catalogue: PluginCatalogue, reply: ScanReply, scannedAt: number): PluginCatalogue {
  const quarantined = new Set(catalogue.quarantined);
  const failures: [string, string][] = [];
  for (const bundle of reply.bundles) {
    if (bundle.ok) quarantined.delete(bundle.path);
    if (bundle.crashed) quarantined.add(bundle.path);
    if (!bundle.ok && bundle.error !== undefined) failures.push([bundle.path, bundle.error]);
  }
  return {
    ...catalogue,
    plugins: [
      ...catalogue.plugins.filter((plugin) => plugin.format === 'wam'),
      ...reply.bundles.flatMap((bundle) => bundle.plugins),
    ],
    quarantined: [...quarantined],
    failures: Object.fromEntries(failures),
    lastScan: scannedAt,
  };
}

export function addSearchPath(catalogue: PluginCatalogue, path: string): PluginCatalogue {
  const trimmed = path.trim();
  if (trimmed === '' || catalogue.searchPaths.includes(trimmed)) return catalogue;
  return { ...catalogue, searchPaths: [...catalogue.searchPaths, trimmed] };
}

export function removeSearchPath(catalogue: PluginCatalogue, path: string): PluginCatalogue {
  if (!catalogue.searchPaths.includes(path)) return catalogue;
  return { ...catalogue, searchPaths: catalogue.searchPaths.filter((existing) => existing !== path) };
}

/** A replaced plug-in moves to the end, as if it had just been added. */
export function upsertPlugin(catalogue: PluginCatalogue, plugin: PluginInfo): PluginCatalogue {
  return { ...catalogue, plugins: [...catalogue.plugins.filter((existing) => existing.uid !== plugin.uid), plugin] };
}

export function removePlugin(catalogue: PluginCatalogue, uid: string): PluginCatalogue {
  if (!catalogue.plugins.some((plugin) => plugin.uid === uid)) return catalogue;
  return { ...catalogue, plugins: catalogue.plugins.filter((plugin) => plugin.uid !== uid) };
}

/** "Try again": the bundle is probed on the next scan as if it had never failed. */
export function retryBundle(catalogue: PluginCatalogue, path: string): PluginCatalogue {
  const failures = Object.fromEntries(Object.entries(catalogue.failures).filter(([failed]) => failed !== path));
  return { ...catalogue, quarantined: catalogue.quarantined.filter((existing) => existing !== path), failures };
}

export function listFailures(catalogue: PluginCatalogue): CatalogueFailure[] {
  return Object.entries(catalogue.failures).map(([path, error]) => ({
    path,
    error,
    quarantined: catalogue.quarantined.includes(path),
  }));
}
