/** The project menu's file operations: what they write or read, and what the user is told. */
import { saveDownload } from '../../../services/native/downloads';
import {
  exportProjectJSON,
  importProjectJSON,
  type FileProject,
  type ImportMode,
} from '../../../studio/projectFile/projectJson';
import { showNotice } from '../../../ui/notices';

export const PROJECT_FILE_SUFFIX = '.quorvale.json';

/** "<project name>.quorvale.json"; the download routine replaces characters no file system accepts. */
export function projectFileName(projectName: string): string {
  return `${projectName.trim() || 'Untitled Project'}${PROJECT_FILE_SUFFIX}`;
}

export async function exportToFile(project: FileProject, embedAudio: boolean, trackNames?: string[]): Promise<boolean> {
  const { text, message } = await exportProjectJSON(project, { embedAudio, trackNames });
  const result = await saveDownload(new Blob([text], { type: 'application/json' }), projectFileName(project.name));
  if (result.kind === 'failed') return false;
  showNotice({ kind: 'success', title: message });
  return true;
}

/** The project comes back at once; the uploaded audio is removed after, and a failure is only reported. */
async function undoImport(undo: () => Promise<void>): Promise<void> {
  try {
    await undo();
  } catch (error) {
    showNotice({
      kind: 'warning',
      title: "Couldn't remove the imported audio",
      description: error instanceof Error ? error.message : String(error),
    });
  }
}

export async function importFromFile(file: Blob, mode: ImportMode): Promise<boolean> {
  let text: string;
  try {
    text = await file.text();
  } catch (error) {
    showNotice({ kind: 'error', title: 'Could not read the project file', description: String(error) });
    return false;
  }
  const result = await importProjectJSON(text, mode);
  if (!result.ok) {
    showNotice({ kind: 'error', title: 'Import failed', description: result.error });
    return false;
  }
  showNotice({
    kind: result.warnings.length ? 'warning' : 'success',
    title: result.message,
    description: result.warnings.join('\n') || undefined,
    action: { label: 'Undo import', onClick: () => void undoImport(result.undo) },
    durationMs: 10_000,
  });
  return true;
}
