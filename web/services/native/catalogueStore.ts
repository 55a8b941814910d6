import {
  CATALOGUE_STORAGE_KEY,
  listFailures,
  nativePlugins,
  parseCatalogue,
  serializeCatalogue,
  type PluginCatalogue,
} from './catalogue';
import * as operations from './catalogue';
import type { PluginInfo, ScanReply } from './pluginRecords';

type Listener = (catalogue: PluginCatalogue) => void;

function storage(): Storage | undefined {
  try {
    return globalThis.localStorage;
  } catch {
    return undefined; // access itself throws where storage is disabled
  }
}

function load(): PluginCatalogue {
  try {
    return parseCatalogue(storage()?.getItem(CATALOGUE_STORAGE_KEY) ?? null);
  } catch {
    return parseCatalogue(null);
  }
}

let current = load();
const listeners = new Set<Listener>();

function commit(next: PluginCatalogue): PluginCatalogue {
  if (next === current) return current;
  current = next;
  try {
    storage()?.setItem(CATALOGUE_STORAGE_KEY, serializeCatalogue(next));
  } catch {
    // A full or disabled storage loses only persistence; the page keeps working with its copy.
  }
  notify();
  return next;
}

/** One failing subscriber must not keep the others, or the change that caused it, from completing. */
function notify(): void {
  for (const listener of [...listeners]) {
    try {
      listener(current);
    } catch (error) {
      console.error('plug-in catalogue subscriber failed:', error);
    }
  }
}

export function getCatalogue(): PluginCatalogue {
  return current;
}

export function subscribeCatalogue(listener: Listener): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** Re-reads local storage; for pages that changed it underneath (another tab, tests). */
export function reloadCatalogue(): PluginCatalogue {
  // Not written back: a record this version cannot read (a newer version's) must survive.
  current = load();
  notify();
  return current;
}

export const catalogue = {
  applyScan: (reply: ScanReply, scannedAt = Date.now()) => commit(operations.applyScan(current, reply, scannedAt)),
  addSearchPath: (path: string) => commit(operations.addSearchPath(current, path)),
  removeSearchPath: (path: string) => commit(operations.removeSearchPath(current, path)),
  upsertPlugin: (plugin: PluginInfo) => commit(operations.upsertPlugin(current, plugin)),
  removePlugin: (uid: string) => commit(operations.removePlugin(current, uid)),
  retryBundle: (path: string) => commit(operations.retryBundle(current, path)),
  failures: () => listFailures(current),
  nativePlugins: () => nativePlugins(current),
};
