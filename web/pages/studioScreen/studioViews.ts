/** The studio's views, remembered per project and mirrored in the address's `view` parameter. */

export const STUDIO_VIEWS = [
  ['arrangement', 'Arrangement'],
  ['session', 'Session'],
  ['generate', 'Generate'],
  ['mixer', 'Mixer'],
  ['midi', 'MIDI'],
  ['editor', 'Editor'],
  ['fx', 'FX'],
] as const;

export type StudioView = (typeof STUDIO_VIEWS)[number][0];

export const DEFAULT_VIEW: StudioView = 'arrangement';

export function isStudioView(value: unknown): value is StudioView {
  return STUDIO_VIEWS.some(([view]) => view === value);
}

export function viewStorageKey(projectId: string): string {
  return `qv_studio_view_${projectId}`;
}

/** The address's view wins, then the one last used on this project, then the arrangement. */
export function initialView(
  fromAddress: string | null,
  projectId: string,
  storage: Pick<Storage, 'getItem'>,
): StudioView {
  if (isStudioView(fromAddress)) return fromAddress;
  let stored: string | null = null;
  try {
    stored = storage.getItem(viewStorageKey(projectId));
  } catch {
    // Storage can be unavailable (private modes, quotas); the default view is fine then.
  }
  return isStudioView(stored) ? stored : DEFAULT_VIEW;
}
