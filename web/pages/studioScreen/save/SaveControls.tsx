import { useShortcut } from '../../../services/shortcuts/KeyboardShortcutsProvider';
import { defaultShortcuts, type ShortcutDefinition } from '../../../services/shortcuts/definitions';
import { saveProject } from '../../../studio/persistence/saveProject';
import { useStudio, type AutoSaveStatus } from '../../../studio/store/studioStore';
import { Button } from '../../../ui/Button';
import { Spinner } from '../../../ui/Spinner';
import { useProjectFromAddress } from './useProjectFromAddress';
import { useAutosave, useConnectionState, useRecentProjectEntry, useRefreshOnReturn } from './useSessionPersistence';

/** The registry's own "Save" entry, so the user's customised keys apply. */
const SAVE_SHORTCUT = defaultShortcuts().find((s) => s.id === 'global.save') as ShortcutDefinition;

const STATUS_TEXT: Record<AutoSaveStatus, string> = {
  idle: '',
  saving: 'Autosaving…',
  saved: 'Autosaved',
  failed: 'Autosave failed',
};

/**
 * The studio's persistence: opens the project in the address, saves by button and shortcut,
 * autosaves, takes in newer work on return, and shows what is going on.
 */
export function SaveControls() {
  useProjectFromAddress();
  useAutosave();
  useRefreshOnReturn();
  useRecentProjectEntry();
  const online = useConnectionState();
  useShortcut(SAVE_SHORTCUT, () => void saveProject());

  const loading = useStudio((s) => s.isLoadingProject);
  const saving = useStudio((s) => s.isSaving);
  const status = useStudio((s) => s.autoSaveStatus);

  return (
    <div className="flex items-center gap-2">
      {loading && (
        <span role="status" className="flex items-center gap-1 text-xs text-neutral-300">
          <Spinner /> Loading project…
        </span>
      )}
      {!online && (
        <span className="rounded bg-amber-500/20 px-2 py-0.5 text-xs font-medium text-amber-300" role="status">
          Offline
        </span>
      )}
      <span
        role="status"
        aria-label="Autosave status"
        className={`text-xs ${status === 'failed' ? 'text-red-400' : 'text-neutral-400'}`}
      >
        {STATUS_TEXT[status]}
      </span>
      <Button
        variant="primary"
        onClick={() => void saveProject()}
        disabled={saving || loading}
        aria-keyshortcuts="Control+S"
      >
        {saving && <Spinner />}
        {saving ? 'Saving…' : 'Save'}
      </Button>
    </div>
  );
}
