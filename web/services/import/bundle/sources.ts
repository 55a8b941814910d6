/**
 * Where bundles come from: files from a picker, entries from a drag and drop (folders walked page by page),
 * and ZIP archives. Nothing here reads a file's bytes until an entry is read, except the few first bytes
 * that tell a lone ZIP from other files.
 */
import { failed, ok, type Result } from '../result';
import { openZip } from '../containers/zip';
import { MAX_BUNDLE_ENTRIES, MAX_WALK_DEPTH, makeBundle, type OfferedEntry, type ProjectBundle } from './projectBundle';

/** The folder-relative path a picker gives files picked as part of a folder ("" otherwise). */
function relativePath(file: File): string {
  return (file as File & { webkitRelativePath?: string }).webkitRelativePath ?? '';
}

function fileEntry(file: File, path: string): OfferedEntry {
  const readBlob = async (blob: Blob): Promise<Result<Uint8Array>> => {
    try {
      return ok(new Uint8Array(await blob.arrayBuffer()));
    } catch {
      return failed('ReadError', `"${path}" could not be read — it may have been moved or deleted.`);
    }
  };
  return { path, size: file.size, read: () => readBlob(file), readHead: (length) => readBlob(file.slice(0, length)) };
}

export function bundleFromFiles(files: readonly File[]): ProjectBundle {
  const taken = files.slice(0, MAX_BUNDLE_ENTRIES);
  const paths = taken.map((file) => relativePath(file) || file.name);
  const firstPath = paths[0] ?? '';
  const root = firstPath.includes('/') ? (firstPath.split('/')[0] as string) : (taken[0]?.name ?? 'project');
  return makeBundle(
    root || 'project',
    taken.map((file, index) => fileEntry(file, paths[index] as string)),
    files.length > MAX_BUNDLE_ENTRIES,
  );
}

export function bundleFromZip(bytes: Uint8Array, name = 'archive'): Result<ProjectBundle> {
  const archive = openZip(bytes);
  if (!archive.ok) return archive;
  const { entries, read } = archive.value;
  const files = entries.filter((entry) => !entry.isFolder && entry.size > 0);
  const offered = files
    .slice(0, MAX_BUNDLE_ENTRIES)
    .map((entry): OfferedEntry => ({ path: entry.path, size: entry.size, read: async () => read(entry) }));
  return ok(makeBundle(name.replace(/\.zip$/i, ''), offered, files.length > MAX_BUNDLE_ENTRIES));
}

async function bundleFromZipFile(file: File): Promise<Result<ProjectBundle>> {
  try {
    return bundleFromZip(new Uint8Array(await file.arrayBuffer()), file.name);
  } catch {
    return failed('ReadError', `"${file.name}" could not be read — it may have been moved or deleted.`);
  }
}

async function startsLikeZip(file: File): Promise<boolean> {
  try {
    const head = new Uint8Array(await file.slice(0, 4).arrayBuffer());
    return head[0] === 0x50 && head[1] === 0x4b && (head[2] === 0x03 || head[2] === 0x05);
  } catch {
    return false;
  }
}

/** Picked files; a lone ZIP (by name or by its first bytes) is opened as an archive. Nothing for no files. */
export async function bundleFromInput(files: readonly File[]): Promise<Result<ProjectBundle> | undefined> {
  const [first] = files;
  if (!first) return undefined;
  if (files.length === 1 && relativePath(first) === '' && (/\.zip$/i.test(first.name) || (await startsLikeZip(first))))
    return bundleFromZipFile(first);
  return ok(bundleFromFiles(files));
}

/** The file-system entries (files and folders) a drop carries, where the platform offers them. */
export function readDropEntries(transfer: DataTransfer): FileSystemEntry[] {
  const entries: FileSystemEntry[] = [];
  for (const item of Array.from(transfer.items ?? [])) {
    const entry = item.kind === 'file' ? item.webkitGetAsEntry?.() : null;
    if (entry) entries.push(entry);
  }
  return entries;
}

function fileOf(entry: FileSystemFileEntry): Promise<File | undefined> {
  return new Promise((resolve) => entry.file(resolve, () => resolve(undefined)));
}

function readPage(reader: FileSystemDirectoryReader): Promise<FileSystemEntry[]> {
  return new Promise((resolve) => reader.readEntries(resolve, () => resolve([])));
}

interface Walk {
  files: { file: File; path: string }[];
  full: boolean;
}

async function walk(entry: FileSystemEntry, path: string, depth: number, found: Walk): Promise<void> {
  if (found.full) return;
  if (entry.isFile) {
    const file = await fileOf(entry as FileSystemFileEntry);
    if (!file) return;
    found.files.push({ file, path });
    found.full = found.files.length >= MAX_BUNDLE_ENTRIES;
    return;
  }
  if (!entry.isDirectory || depth >= MAX_WALK_DEPTH) return;
  // A folder's listing comes in pages; it is complete when a page comes back empty.
  const reader = (entry as FileSystemDirectoryEntry).createReader();
  for (let page = await readPage(reader); page.length > 0 && !found.full; page = await readPage(reader)) {
    for (const child of page) await walk(child, `${path}/${child.name}`, depth + 1, found);
  }
}

/** Walks dropped files and folders; a lone dropped ZIP is opened as an archive. */
export async function bundleFromEntries(
  entries: readonly FileSystemEntry[],
): Promise<Result<ProjectBundle> | undefined> {
  const found: Walk = { files: [], full: false };
  for (const entry of entries) await walk(entry, entry.name, 0, found);
  const [only] = found.files;
  if (found.files.length === 1 && only && /\.zip$/i.test(only.file.name)) return bundleFromZipFile(only.file);
  if (found.files.length === 0) return undefined;
  return ok(
    makeBundle(
      entries[0]?.name ?? 'project',
      found.files.map(({ file, path }) => fileEntry(file, path)),
      found.full,
    ),
  );
}

/** A drop: its entries where the platform offers them, else its files. Nothing when it carries neither. */
export async function bundleFromDataTransfer(transfer: DataTransfer): Promise<Result<ProjectBundle> | undefined> {
  const entries = readDropEntries(transfer);
  if (entries.length > 0) return bundleFromEntries(entries);
  return bundleFromInput(Array.from(transfer.files ?? []));
}
