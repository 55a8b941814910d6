import { catalogue, getCatalogue } from './catalogueStore';
import { normalizeScanReply, type ScanReply } from './pluginRecords';
import { invokeShell, rejectionText, shellBridge } from './shellBridge';

export const NEEDS_DESKTOP_TEXT = 'Native plugins need the Quorvale desktop app.';
export const UNEXPECTED_SCAN_TEXT = 'The plugin scan returned an unexpected result.';

export type ScanOutcome =
  { ok: true; reply: ScanReply; pluginCount: number; failedCount: number } | { ok: false; error: string };

function isPlainObject(value: unknown): boolean {
  if (typeof value !== 'object' || value === null) return false;
  const prototype = Object.getPrototypeOf(value);
  return prototype === Object.prototype || prototype === null;
}

/** The shell answers with the scan record as text; a bridge that already parsed it is accepted too. */
function parseReply(reply: unknown): ScanReply | undefined {
  if (isPlainObject(reply)) return normalizeScanReply(reply);
  if (typeof reply !== 'string') return undefined;
  try {
    return normalizeScanReply(JSON.parse(reply));
  } catch {
    return undefined;
  }
}

/** Scans the computer and records the result in the catalogue. Never throws. */
export async function scanPlugins(): Promise<ScanOutcome> {
  const bridge = shellBridge();
  if (!bridge) return { ok: false, error: NEEDS_DESKTOP_TEXT };
  let raw: unknown;
  try {
    raw = await invokeShell(bridge, 'plugin_scan', { roots: getCatalogue().searchPaths });
  } catch (reason) {
    return { ok: false, error: rejectionText(reason) };
  }
  const reply = parseReply(raw);
  if (!reply) return { ok: false, error: UNEXPECTED_SCAN_TEXT };
  catalogue.applyScan(reply, Date.now());
  return {
    ok: true,
    reply,
    pluginCount: reply.bundles.reduce((sum, bundle) => sum + bundle.plugins.length, 0),
    failedCount: reply.bundles.filter((bundle) => !bundle.ok).length,
  };
}

export function scanSummary(outcome: Extract<ScanOutcome, { ok: true }>): { title: string; description?: string } {
  const { pluginCount: n, failedCount: k } = outcome;
  const title = n === 1 ? 'Found 1 plugin' : `Found ${n} plugins`;
  if (k === 0) return { title };
  return { title, description: `${k} ${k === 1 ? 'file' : 'files'} could not be loaded — see below.` };
}
