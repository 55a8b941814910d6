import { feedback } from '../feedback';
import { invokeShell, isDesktop, rejectionText, shellBridge, type ShellBridge } from './shellBridge';

export type SaveResult =
  | { kind: 'saved'; filename: string; path: string }
  | { kind: 'browser'; filename: string }
  | { kind: 'failed'; filename: string; error: string };

export const OUTDATED_SHELL_TEXT =
  "This version of the desktop app can't save files. Update Quorvale, or use the web app.";

const OBJECT_URL_LIFETIME_MS = 30_000;

/** Characters no file system accepts in a name; every run of them becomes one "_". */
// eslint-disable-next-line no-control-regex
const UNSAFE_NAME_RUN = /[\\/:*?"<>|\u0000-\u001f]+/g;

export function cleanDownloadName(name: string): string {
  return name.replace(UNSAFE_NAME_RUN, '_').trim() || 'download';
}

/**
 * A shell that predates the save command rejects it with the framework's own words. Only those
 * texts (they begin the rejection) count: the command's own failures start with their own words
 * and may quote a path containing anything, such as "…/command not found/…".
 */
const MISSING_SAVE_COMMAND = [
  /^(?:unknown\s+)?command\s+[`'"]?save_download[`'"]?\s+(?:not\s+found|not\s+allowed|is\s+unknown)/i,
  /^[`'"]?save_download[`'"]?\s+(?:is\s+)?not\s+allowed/i,
  /^unknown\s+(?:command|variant)[\s:]+[`'"]?save_download\b/i,
  /^(?:command\s+not\s+found|unknown\s+command|not\s+allowed)\.?$/i,
];

export function isMissingSaveCommand(reason: string): boolean {
  const text = reason.trim();
  return MISSING_SAVE_COMMAND.some((pattern) => pattern.test(text));
}

function revealLabel(): string {
  if (typeof navigator === 'undefined') return 'Show in folder';
  const platform =
    (navigator as { userAgentData?: { platform?: string } }).userAgentData?.platform ||
    navigator.platform ||
    navigator.userAgent;
  if (/mac/i.test(platform)) return 'Show in Finder';
  if (/^win|windows/i.test(platform)) return 'Show in Explorer';
  return 'Show in folder';
}

function folderOf(path: string): string {
  const cut = path.lastIndexOf('/');
  return cut > 0 ? path.slice(0, cut) : path;
}

async function saveThroughShell(bridge: ShellBridge, blob: Blob, filename: string): Promise<SaveResult> {
  try {
    const reply = await invokeShell(bridge, 'save_download', blob, {
      headers: { 'x-filename': encodeURIComponent(filename) },
    });
    if (typeof reply !== 'string' || reply === '') {
      return { kind: 'failed', filename, error: 'The desktop app did not say where the file was saved.' };
    }
    return { kind: 'saved', filename, path: reply };
  } catch (reason) {
    return { kind: 'failed', filename, error: rejectionText(reason) };
  }
}

function clickDownloadLink(href: string, filename: string, rel?: string): void {
  const link = document.createElement('a');
  link.href = href;
  link.download = filename;
  if (rel) link.rel = rel;
  link.style.display = 'none';
  document.body.appendChild(link);
  try {
    link.click();
  } finally {
    link.remove();
  }
}

/** Writes a blob for the user without telling them; see `saveDownload` for the reporting one. */
export async function saveBlob(blob: Blob, wantedName: string): Promise<SaveResult> {
  const filename = cleanDownloadName(wantedName);
  const bridge = shellBridge();
  if (bridge) return saveThroughShell(bridge, blob, filename);
  try {
    const url = URL.createObjectURL(blob);
    clickDownloadLink(url, filename);
    setTimeout(() => URL.revokeObjectURL(url), OBJECT_URL_LIFETIME_MS);
    return { kind: 'browser', filename };
  } catch (reason) {
    return { kind: 'failed', filename, error: rejectionText(reason) };
  }
}

export function reportSaveResult(result: SaveResult): void {
  if (result.kind === 'browser') return;
  if (result.kind === 'saved') {
    const { path } = result;
    feedback.notify({
      kind: 'success',
      title: `Saved ${result.filename}`,
      description: folderOf(path),
      action: {
        label: revealLabel(),
        onClick: () => void revealDownload(path).catch(() => undefined),
      },
    });
    return;
  }
  const error = isDesktop() && isMissingSaveCommand(result.error) ? OUTDATED_SHELL_TEXT : result.error;
  feedback.notify({ kind: 'error', title: `Couldn't save ${result.filename}`, description: error });
}

export async function saveDownload(blob: Blob, wantedName: string): Promise<SaveResult> {
  const result = await saveBlob(blob, wantedName);
  reportSaveResult(result);
  return result;
}

/** Saves what an address points to. In a browser tab the browser fetches it itself. */
export async function saveDownloadFromUrl(url: string, wantedName: string): Promise<SaveResult> {
  const filename = cleanDownloadName(wantedName);
  if (!isDesktop()) {
    clickDownloadLink(url, filename, 'noopener');
    return { kind: 'browser', filename };
  }
  let result: SaveResult;
  try {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`HTTP ${response.status}`);
    result = await saveBlob(await response.blob(), filename);
  } catch (reason) {
    result = { kind: 'failed', filename, error: rejectionText(reason) };
  }
  reportSaveResult(result);
  return result;
}

export async function revealDownload(path: string): Promise<void> {
  const bridge = shellBridge();
  if (!bridge) throw new Error('Not running in the desktop app');
  await invokeShell(bridge, 'reveal_download', { path });
}
