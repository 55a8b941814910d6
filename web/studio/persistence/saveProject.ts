/**
 * Saving the open project to its row. One save at a time; a new project is inserted, an existing
 * one updated only if its stored `version` is still the one this session loaded (optimistic
 * concurrency). Edits made while a save is in flight stay unsaved: the save remembers the change
 * count it wrote. Newer work saved elsewhere is never overwritten without asking.
 */
import { currentSession } from '../../services/backend';
import { feedback, type Notice, type PromptOptions } from '../../services/feedback';
import { PROJECT_DEFAULTS } from '../model/defaults';
import type { Track } from '../model/types';
import { readStoredRow } from '../model/read';
import {
  adjustProjectQuietly,
  markSaved,
  projectIdOf,
  setPersistenceState,
  setStoredRow,
  studioStore,
  updateProject,
  type AutoSaveStatus,
} from '../store/studioStore';
import { hoistInlineAudio, replaceClipUrls, type HoistResult } from '../media/inlineAudio';
import { projectTable, type ProjectRowWrite, type ProjectTable, type RowHead } from './projectTable';
import { projectSanitizer } from './sanitizeWorker';
import { projectToRow, type ProjectRowFields } from '../storedForm/storedForm';
import { transportLink } from './transportLink';

export const SAVE_MESSAGES = {
  signedOut: 'You must be logged in to save projects',
  cancelled: 'Save cancelled',
  created: 'Project created!',
  saved: 'Project saved!',
  failed: 'Failed to save project',
  conflictTitle: 'Someone else saved this project',
  conflictDescription:
    'Your changes are still open here. Reload to take their version, or rename this one to keep yours as a separate project.',
  newerTitle: 'A newer version of this project was saved elsewhere',
  newerDescription:
    'It was saved from another window or device after you opened it. Reload to take that version, or keep yours to replace it.',
  deniedTitle: "Couldn't save this project",
  deniedDescription:
    'You may no longer have permission to edit it. Your work is still open here — press Save to try again, or export it.',
};

export const NAME_PROMPT: PromptOptions = {
  title: 'Name your project',
  description: 'Give this project a name so you can find it later.',
  placeholder: 'My track',
  confirmText: 'Save',
};

/** How long "saved" and "failed" stay shown before the status returns to "idle". */
export const STATUS_HOLD_MS = { saved: 2000, failed: 4000 };

export const saveFailedNoticeId = (projectId: string) => `project-save-failed:${projectId}`;

export interface SaveDeps {
  table: ProjectTable;
  userId(): Promise<string | null>;
  prompt(options: PromptOptions): Promise<string | null>;
  sanitize(value: unknown): Promise<unknown>;
  hoist(tracks: readonly Track[], userId: string): Promise<HoistResult>;
  notify(notice: Notice): void;
  reload(): void;
  /** Puts a newly created project's id into the page address, so a reload reopens it. */
  showProjectInAddress(id: string): void;
  now(): Date;
}

let addressUpdater: ((id: string) => void) | null = null;

/** The studio page routes the address change through its router while it is mounted. */
export function setProjectAddressUpdater(update: ((id: string) => void) | null): void {
  addressUpdater = update;
}

function replaceAddressProject(id: string): void {
  if (addressUpdater) return addressUpdater(id);
  const url = new URL(window.location.href);
  url.searchParams.set('project', id);
  window.history.replaceState(window.history.state, '', url);
}

export const defaultSaveDeps: SaveDeps = {
  table: projectTable,
  userId: async () => (await currentSession())?.user.id ?? null,
  prompt: feedback.prompt,
  sanitize: (value) => projectSanitizer.sanitize(value),
  hoist: (tracks, userId) => hoistInlineAudio(tracks, userId),
  notify: feedback.notify,
  reload: () => window.location.reload(),
  showProjectInAddress: replaceAddressProject,
  now: () => new Date(),
};

export interface SaveOptions {
  /** False for autosaves: they never ask for a name. */
  promptForName?: boolean;
}

export interface ProjectSaver {
  save(options?: SaveOptions): Promise<boolean>;
  /** Set when an update matched no row without a version conflict (lost permission); a manual save clears it. */
  readonly autosavePaused: boolean;
  readonly inFlight: boolean;
  /** Shows an autosave status, returning to "idle" after the hold time of "saved" and "failed". */
  showStatus(status: AutoSaveStatus): void;
}

type UpdateOutcome = { head: RowHead } | { refused: 'conflict' | 'newer' | 'denied'; head: RowHead | null };

export function createProjectSaver(deps: SaveDeps): ProjectSaver {
  let inFlight = false;
  let paused = false;
  // The project whose naming prompt was cancelled: nothing of it is stored, autosave included,
  // until a save gives it a name.
  let nameDeclinedFor: string | null = null;
  let statusTimer: ReturnType<typeof setTimeout> | undefined;

  const showStatus = (status: AutoSaveStatus) => {
    clearTimeout(statusTimer);
    setPersistenceState({ autoSaveStatus: status });
    if (status === 'saved' || status === 'failed') {
      statusTimer = setTimeout(() => setPersistenceState({ autoSaveStatus: 'idle' }), STATUS_HOLD_MS[status]);
    }
  };

  /** The row as the database wrote it: its id, and the version it counted. */
  const adoptHead = (head: RowHead) => setStoredRow(readStoredRow(head.id, head));
  const openId = () => projectIdOf(studioStore.getState());

  async function update(id: string, loaded: number, row: ProjectRowWrite, userId: string): Promise<UpdateOutcome> {
    const written = await deps.table.updateIfVersion(id, loaded, row);
    if (written) return { head: written };
    const head = await deps.table.head(id);
    const conflict = head !== null && head.version > loaded;
    if (!conflict) return { refused: 'denied', head };
    // A sole owner is told apart from a team: the newer version is their own work from elsewhere,
    // and they may choose to replace it.
    const soleOwner = head.user_id === userId && !head.team_id && (await deps.table.collaboratorCount(id)) === 0;
    return { refused: soleOwner ? 'newer' : 'conflict', head };
  }

  function reportRefusal(projectId: string, outcome: Exclude<UpdateOutcome, { head: RowHead }>): void {
    // Stays until dismissed: the choice it offers must not vanish while the user reads it.
    const id = saveFailedNoticeId(projectId);
    const durationMs = Number.POSITIVE_INFINITY;
    const reload = { label: 'Reload', onClick: () => deps.reload() };
    if (outcome.refused === 'denied') {
      paused = true;
      deps.notify({
        kind: 'error',
        id,
        durationMs,
        title: SAVE_MESSAGES.deniedTitle,
        description: SAVE_MESSAGES.deniedDescription,
      });
    } else if (outcome.refused === 'conflict') {
      deps.notify({
        kind: 'error',
        id,
        durationMs,
        title: SAVE_MESSAGES.conflictTitle,
        description: SAVE_MESSAGES.conflictDescription,
        action: reload,
      });
    } else {
      const storedVersion = outcome.head?.version ?? 0;
      deps.notify({
        kind: 'error',
        id,
        durationMs,
        title: SAVE_MESSAGES.newerTitle,
        description: SAVE_MESSAGES.newerDescription,
        action: reload,
        secondaryAction: {
          label: 'Keep mine',
          // Save again against the stored version: this copy replaces it, by the user's choice.
          onClick: () => {
            const { storedRow } = studioStore.getState();
            if (storedRow?.id !== projectId) return;
            setStoredRow({ ...storedRow, version: storedVersion });
            void saver.save();
          },
        },
      });
    }
  }

  async function saveNow(manual: boolean): Promise<boolean> {
    const userId = await deps.userId();
    if (!userId) {
      deps.notify({ kind: 'error', title: SAVE_MESSAGES.signedOut });
      return false;
    }

    if (manual && studioStore.getState().project.name === PROJECT_DEFAULTS.name) {
      const answer = await deps.prompt({ ...NAME_PROMPT, defaultValue: PROJECT_DEFAULTS.name });
      if (answer === null) {
        nameDeclinedFor = openId();
        deps.notify({ kind: 'info', title: SAVE_MESSAGES.cancelled });
        return false;
      }
      nameDeclinedFor = null;
      const name = answer.trim() || PROJECT_DEFAULTS.name;
      updateProject((draft) => void (draft.name = name), 'Rename project');
    }

    const hoisted = await deps.hoist(studioStore.getState().project.tracks, userId);
    if (hoisted.anyHoisted) {
      adjustProjectQuietly((draft) => void (draft.tracks = replaceClipUrls(draft.tracks, hoisted.replaced)));
    }

    const { project, storedRow, changeCount } = studioStore.getState();
    // Another project may be opened while this one is being written.
    const savedId = openId();
    const stillOpen = () => openId() === savedId;
    const fields = projectToRow(project, transportLink()?.loopRegion() ?? project.loopRegion);
    const row = { ...((await deps.sanitize(fields)) as ProjectRowFields), updated_at: deps.now().toISOString() };

    if (!storedRow) {
      const head = await deps.table.insert({ ...row, user_id: userId, team_id: null });
      if (!stillOpen()) return true;
      adoptHead(head);
      deps.showProjectInAddress(head.id);
      deps.notify({ kind: 'success', title: SAVE_MESSAGES.created });
    } else {
      const outcome = await update(storedRow.id, storedRow.version, row, userId);
      if ('refused' in outcome) {
        reportRefusal(storedRow.id, outcome);
        return false;
      }
      if (!stillOpen()) return true;
      adoptHead(outcome.head);
      deps.notify({ kind: 'success', title: SAVE_MESSAGES.saved });
    }
    markSaved(deps.now().toISOString(), changeCount);
    return true;
  }

  const saver: ProjectSaver = {
    get autosavePaused() {
      return paused || openId() === nameDeclinedFor;
    },
    get inFlight() {
      return inFlight;
    },
    showStatus,
    async save({ promptForName = true } = {}) {
      const manual = promptForName !== false;
      if (manual) paused = false;
      if (inFlight) return false;
      inFlight = true;
      setPersistenceState({ isSaving: true });
      try {
        return await saveNow(manual);
      } catch (error) {
        console.error('Failed to save project', error);
        deps.notify({ kind: 'error', title: SAVE_MESSAGES.failed });
        showStatus('failed');
        return false;
      } finally {
        inFlight = false;
        setPersistenceState({ isSaving: false });
      }
    },
  };
  return saver;
}

/** The page's one saver. */
export const projectSaver = createProjectSaver(defaultSaveDeps);

export function saveProject(options?: SaveOptions): Promise<boolean> {
  return projectSaver.save(options);
}
