import { useRef, useState, type ReactNode } from 'react';
import { useNavigate } from 'react-router';
import type { SoundRow } from '../../services/backend/library';
import { player, usePlayer } from '../../services/library/player';
import { classes } from '../../ui/classes';
import { formatClock } from '../../ui/clock';
import { IconButton } from '../../ui/IconButton';
import { ExportIcon, LikeIcon, MoreIcon, PauseIcon, PlayIcon, PrivateIcon } from '../../ui/icons';
import { Menu } from '../../ui/Menu';
import { showNotice } from '../../ui/notices';
import { reasonOf, type SoundActions } from './soundActions';
import { likeCountAfter } from './soundRules';

/** The columns of a full-width sound list, shared by its head and its rows. */
export const SOUND_COLUMNS = 'grid-cols-[2rem_minmax(0,2fr)_minmax(0,1.2fr)_3.5rem_9.5rem]';

/**
 * One sound in a list: play, its facts, like (shown at once, rolled back on failure with a
 * "Retry"), download and a menu of the list's other actions. The shown counts start from the
 * row; a list gives each card a key that changes with them, so a refetched row starts afresh.
 */
export function SoundCard({
  sound,
  liked,
  signedIn,
  actions,
  onPlay,
  menu,
  compact = false,
}: {
  sound: SoundRow;
  liked: boolean;
  signedIn: boolean;
  actions: SoundActions;
  onPlay: () => void;
  /** The menu's entries; no menu without them. */
  menu?: ReactNode;
  compact?: boolean;
}) {
  const navigate = useNavigate();
  const current = usePlayer((state) => state.currentTrack?.id === sound.id);
  const playing = usePlayer((state) => state.currentTrack?.id === sound.id && state.isPlaying);
  const [like, setLike] = useState({ liked, count: sound.like_count });
  const [downloads, setDownloads] = useState(sound.download_count);
  const downloading = useRef(false);

  const toggleLike = async (to: boolean) => {
    if (!signedIn) return void navigate('/auth');
    setLike((shown) => ({ liked: to, count: likeCountAfter(shown.count, to) }));
    try {
      await actions.setLiked(sound, to);
    } catch (error) {
      setLike((shown) => ({ liked: !to, count: likeCountAfter(shown.count, !to) }));
      showNotice({
        kind: 'error',
        title: `${to ? "Couldn't like" : "Couldn't unlike"} "${sound.title}"`,
        description: reasonOf(error, 'Network error'),
        action: { label: 'Retry', onClick: () => void toggleLike(to) },
      });
    }
  };

  const download = async () => {
    if (!signedIn) return void navigate('/auth');
    if (downloading.current) return;
    downloading.current = true;
    try {
      if (await actions.download(sound)) setDownloads((n) => n + 1);
    } finally {
      downloading.current = false;
    }
  };

  const facts = [sound.genre, sound.bpm ? `${Math.round(sound.bpm)} BPM` : null, sound.key].filter(Boolean);
  return (
    <li
      aria-label={sound.title}
      className={classes(
        'group grid items-center gap-3 rounded-md border px-2 py-1.5',
        compact ? 'grid-cols-[auto_1fr_auto]' : SOUND_COLUMNS,
        current ? 'border-accent/50 bg-accent-soft' : 'border-transparent hover:border-line hover:bg-hover',
      )}
    >
      <IconButton
        icon={playing ? PauseIcon : PlayIcon}
        label={playing ? `Pause ${sound.title}` : `Play ${sound.title}`}
        variant={current ? 'primary' : 'secondary'}
        className="rounded-full"
        onClick={() => (current ? player.togglePlay() : onPlay())}
      />
      <div className="min-w-0">
        <div className="flex items-center gap-1.5">
          <span className="truncate text-sm font-medium">{sound.title}</span>
          {!sound.is_public && <PrivateIcon aria-label="Private" className="size-3 shrink-0 text-fg-subtle" />}
        </div>
        <div className="truncate text-xs text-fg-muted">
          {[sound.artist, ...facts].filter(Boolean).join(' · ') || 'No details yet'}
        </div>
      </div>
      {!compact && (
        <ul className="flex min-w-0 flex-wrap gap-1 overflow-hidden" aria-label="Tags">
          {sound.tags.slice(0, 3).map((tag) => (
            <li key={tag} className="truncate rounded bg-raised px-1.5 py-0.5 text-2xs text-fg-muted">
              #{tag}
            </li>
          ))}
        </ul>
      )}
      {!compact && (
        <span className="text-right text-xs text-fg-muted tabular-nums">{formatClock(sound.duration ?? 0)}</span>
      )}
      <div className="flex items-center justify-end gap-0.5">
        <button
          type="button"
          aria-pressed={like.liked}
          aria-label={like.liked ? `Unlike ${sound.title}` : `Like ${sound.title}`}
          onClick={() => void toggleLike(!like.liked)}
          className="flex h-8 items-center gap-1 rounded-md px-2 text-xs text-fg-muted tabular-nums hover:bg-hover hover:text-fg"
        >
          <LikeIcon aria-hidden className={classes('size-4', like.liked && 'fill-danger text-danger')} />
          <span data-testid="like-count">{like.count}</span>
        </button>
        <button
          type="button"
          aria-label={`Download ${sound.title}`}
          onClick={() => void download()}
          className="flex h-8 items-center gap-1 rounded-md px-2 text-xs text-fg-muted tabular-nums hover:bg-hover hover:text-fg"
        >
          <ExportIcon aria-hidden className="size-4" />
          <span data-testid="download-count">{downloads}</span>
        </button>
        {menu && (
          <Menu
            align="end"
            label={`${sound.title} actions`}
            trigger={<IconButton icon={MoreIcon} label={`More for ${sound.title}`} />}
          >
            {menu}
          </Menu>
        )}
      </div>
    </li>
  );
}
