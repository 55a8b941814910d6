/**
 * What a sound card's buttons do, with the notices the library pages show. Backend calls go
 * through the typed library functions; lists are refetched after every change.
 */
import { useQueryClient } from '@tanstack/react-query';
import { showErrorWithHelp } from '../../services/diagnostics/page';
import { useCallback } from 'react';
import {
  deleteSounds,
  likeSound,
  recordDownload,
  setSoundVisibility,
  unlikeSound,
  type SoundRow,
} from '../../services/backend/library';
import { saveDownload } from '../../services/native/downloads';
import { shareLink } from '../../services/library/shareLinks';
import { showConfirm } from '../../ui/dialogs/dialogQueue';
import { showNotice } from '../../ui/notices';
import { copyLink } from './copyLink';
import { downloadName } from './soundRules';

/** The message of a failure, or the fallback. */
export function reasonOf(error: unknown, fallback: string): string {
  const message = typeof error === 'object' && error !== null ? (error as { message?: unknown }).message : undefined;
  return typeof message === 'string' && message.trim() ? message : fallback;
}

const isPermissionError = (error: unknown) =>
  error instanceof Error && (error.name === 'NotChangedError' || /permission|policy|denied/i.test(error.message));

export function useSoundActions(userId: string | undefined) {
  const queries = useQueryClient();
  const refresh = useCallback(() => void queries.invalidateQueries({ queryKey: ['sounds'] }), [queries]);

  /** Likes or unlikes; throws the backend's failure for the card to roll back. */
  const setLiked = useCallback(
    async (sound: SoundRow, liked: boolean) => {
      if (!userId) throw new Error('Sign in to like sounds');
      if (liked) await likeSound(sound.id);
      else await unlikeSound(userId, sound.id);
      void queries.invalidateQueries({ queryKey: ['sounds', 'liked'] });
    },
    [queries, userId],
  );

  /** Fetches and saves the audio, then counts the download; true when it was saved. */
  const download = useCallback(async (sound: SoundRow): Promise<boolean> => {
    try {
      const response = await fetch(sound.file_url);
      if (!response.ok) throw new Error(`Download failed (${response.status})`);
      const result = await saveDownload(await response.blob(), downloadName(sound));
      if (result.kind === 'failed') return false;
    } catch (error) {
      showErrorWithHelp('Download failed', { topic: 'network', error, description: reasonOf(error, 'Network error') });
      return false;
    }
    // Counted only once the file is saved; a failure to count is not the user's problem.
    await recordDownload(sound.id).catch((error: unknown) => console.warn('Could not record the download', error));
    return true;
  }, []);

  const remove = useCallback(
    async (sound: SoundRow) => {
      const confirmed = await showConfirm({
        title: 'Delete sound',
        description: `Delete "${sound.title}"? Its audio file is removed too. This cannot be undone.`,
        confirmText: 'Delete',
        destructive: true,
      });
      if (!confirmed) return;
      try {
        await deleteSounds([sound]);
        showNotice({ kind: 'success', title: 'Sound deleted' });
      } catch (error) {
        showNotice({
          kind: 'error',
          title: isPermissionError(error)
            ? 'Permission denied — you can only delete your own sounds'
            : 'Failed to delete sound',
        });
      }
      refresh();
    },
    [refresh],
  );

  const setVisibility = useCallback(
    async (sound: SoundRow, isPublic: boolean) => {
      try {
        await setSoundVisibility(sound.id, isPublic);
        showNotice({
          kind: 'success',
          title: isPublic
            ? 'Published — this sound now appears in Discover for everyone'
            : 'Now private — removed from Discover',
        });
      } catch (error) {
        showNotice({
          kind: 'error',
          title: isPermissionError(error)
            ? 'Permission denied — you can only change your own sounds'
            : `Couldn't update visibility: ${reasonOf(error, 'unknown error')}`,
        });
      }
      refresh();
    },
    [refresh],
  );

  const share = useCallback((sound: SoundRow) => copyLink(shareLink('sound', sound.id), sound.title), []);

  return { setLiked, download, remove, setVisibility, share, refresh };
}

export type SoundActions = ReturnType<typeof useSoundActions>;
