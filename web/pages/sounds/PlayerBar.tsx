import { useEffect, useState } from 'react';
import { PLAYBACK_RATES, player, usePlayer, type PlayerState } from '../../services/library/player';
import { formatClock } from '../../ui/clock';
import { IconButton } from '../../ui/IconButton';
import {
  ChevronDownIcon,
  CloseIcon,
  DeleteIcon,
  MoveDownIcon,
  MoveUpIcon,
  MutedIcon,
  NextIcon,
  PauseIcon,
  PlayIcon,
  PreviousIcon,
  QueueIcon,
  VolumeIcon,
} from '../../ui/icons';
import { Menu, MenuRadioGroup, MenuRadioItem } from '../../ui/Menu';
import { showNotice } from '../../ui/notices';
import './playable';

const SEEK_SMALL = 5;
const SEEK_LARGE = 10;

/** Keys go to the player only when focus is not somewhere that uses them itself. */
function keysBelongToFocus(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (target.isContentEditable) return true;
  if (target.closest('input, textarea, select, [role="listbox"], [role="slider"]')) return true;
  return false;
}

function usePlayerKeys(loaded: boolean) {
  useEffect(() => {
    if (!loaded) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.ctrlKey || event.metaKey || event.altKey || keysBelongToFocus(event.target)) return;
      const { currentTime } = player.store.getState();
      const actions: Record<string, () => void> = {
        m: player.toggleMute,
        k: player.togglePlay,
        ArrowLeft: () => player.seek(currentTime - SEEK_SMALL),
        ArrowRight: () => player.seek(currentTime + SEEK_SMALL),
        j: () => player.seek(currentTime - SEEK_LARGE),
        l: () => player.seek(currentTime + SEEK_LARGE),
      };
      const action = actions[event.key.length === 1 ? event.key.toLowerCase() : event.key];
      if (!action) return;
      event.preventDefault();
      action();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [loaded]);
}

function UpNext({ state }: { state: PlayerState }) {
  const upcoming = state.playlist.map((track, index) => ({ track, index })).slice(state.currentIndex + 1);
  return (
    <section aria-label="Up Next" className="max-h-72 overflow-y-auto border-b border-line bg-panel px-4 py-2">
      <h2 className="flex items-baseline gap-2 pb-1 text-xs font-semibold text-fg-muted">
        Up Next <span className="font-normal text-fg-subtle">{upcoming.length} tracks</span>
      </h2>
      {upcoming.length === 0 ? (
        <p className="py-2 text-sm text-fg-subtle">No more tracks in queue.</p>
      ) : (
        <ol className="flex flex-col">
          {upcoming.map(({ track, index }) => (
            <li
              key={`${track.id}-${index}`}
              aria-label={track.title}
              className="flex items-center gap-2 rounded px-1 hover:bg-hover"
            >
              <span className="flex-1 truncate text-sm">{track.title}</span>
              <IconButton
                size="sm"
                icon={PlayIcon}
                label={`Play now: ${track.title}`}
                onClick={() => player.play(track)}
              />
              <IconButton
                size="sm"
                icon={MoveUpIcon}
                label={`Move ${track.title} up`}
                disabled={index === 0}
                onClick={() => player.moveInQueue(index, index - 1)}
              />
              <IconButton
                size="sm"
                icon={MoveDownIcon}
                label={`Move ${track.title} down`}
                disabled={index === state.playlist.length - 1}
                onClick={() => player.moveInQueue(index, index + 1)}
              />
              <IconButton
                size="sm"
                icon={DeleteIcon}
                label={`Remove ${track.title} from queue`}
                onClick={() => player.removeFromQueue(index)}
              />
            </li>
          ))}
        </ol>
      )}
    </section>
  );
}

/** The player bar at the foot of every library page, for the page's one player. */
export function PlayerBar() {
  const state = usePlayer((s) => s);
  const [queueOpen, setQueueOpen] = useState(false);
  const [collapsed, setCollapsed] = useState(false);
  const track = state.currentTrack;
  usePlayerKeys(track !== null);

  useEffect(() => {
    if (state.loadError) showNotice({ kind: 'error', title: state.loadError, id: 'player-load-error' });
  }, [state.loadError]);

  if (!track) return null;
  const playPause = (
    <IconButton
      icon={state.isPlaying ? PauseIcon : PlayIcon}
      label={state.isPlaying ? 'Pause' : 'Play'}
      shortcut="K"
      variant="primary"
      className="rounded-full"
      onClick={player.togglePlay}
    />
  );
  if (collapsed) {
    return (
      <div
        role="region"
        aria-label="Player"
        className="flex h-10 shrink-0 items-center gap-2 border-t border-line bg-panel px-3"
      >
        {playPause}
        <span className="flex-1 truncate text-sm">{track.title}</span>
        <IconButton
          icon={ChevronDownIcon}
          label="Expand player"
          className="rotate-180"
          onClick={() => setCollapsed(false)}
        />
      </div>
    );
  }
  return (
    <div role="region" aria-label="Player" className="shrink-0 border-t border-line bg-panel">
      {queueOpen && <UpNext state={state} />}
      <div className="grid h-16 grid-cols-[minmax(12rem,1fr)_minmax(20rem,2fr)_minmax(12rem,1fr)] items-center gap-4 px-4">
        <div className="min-w-0">
          <div className="truncate text-sm font-medium" data-testid="now-playing">
            {track.title}
          </div>
          <div className="truncate text-xs text-fg-muted">
            {state.isLoading
              ? 'Loading…'
              : (track.artist ??
                (state.playlist.length > 1 ? `${state.currentIndex + 1} of ${state.playlist.length}` : ''))}
          </div>
        </div>
        <div className="flex flex-col items-center gap-1">
          <div className="flex items-center gap-1">
            <IconButton icon={PreviousIcon} label="Previous" onClick={player.previous} />
            {playPause}
            <IconButton icon={NextIcon} label="Next" onClick={player.next} />
          </div>
          <div className="flex w-full items-center gap-2 text-2xs text-fg-muted tabular-nums">
            <span>{formatClock(state.currentTime)}</span>
            <input
              type="range"
              aria-label="Position"
              min={0}
              max={state.duration || 0}
              step={0.1}
              value={Math.min(state.currentTime, state.duration || 0)}
              onChange={(event) => player.seek(Number(event.target.value))}
              className="h-1 flex-1 accent-[var(--color-accent)]"
            />
            <span>{formatClock(state.duration)}</span>
          </div>
        </div>
        <div className="flex items-center justify-end gap-1">
          <Menu
            align="end"
            label="Playback speed"
            trigger={
              <button
                type="button"
                aria-label="Playback speed"
                className="h-8 rounded-md px-2 text-xs text-fg-muted tabular-nums hover:bg-hover hover:text-fg"
              >
                {state.playbackRate}×
              </button>
            }
          >
            <MenuRadioGroup
              value={String(state.playbackRate)}
              onValueChange={(value) => player.setPlaybackRate(Number(value))}
            >
              {PLAYBACK_RATES.map((rate) => (
                <MenuRadioItem key={rate} value={String(rate)}>
                  {rate === 1 ? '1× (Normal)' : `${rate}×`}
                </MenuRadioItem>
              ))}
            </MenuRadioGroup>
          </Menu>
          <IconButton
            icon={state.isMuted ? MutedIcon : VolumeIcon}
            label={state.isMuted ? 'Unmute' : 'Mute'}
            shortcut="M"
            onClick={player.toggleMute}
          />
          <input
            type="range"
            aria-label="Volume"
            min={0}
            max={1}
            step={0.01}
            value={state.isMuted ? 0 : state.volume}
            onChange={(event) => player.setVolume(Number(event.target.value))}
            className="h-1 w-20 accent-[var(--color-accent)]"
          />
          <IconButton icon={QueueIcon} label="Up Next" pressed={queueOpen} onClick={() => setQueueOpen(!queueOpen)} />
          <IconButton icon={ChevronDownIcon} label="Collapse player" onClick={() => setCollapsed(true)} />
          <IconButton icon={CloseIcon} label="Close player" onClick={player.clearQueue} />
        </div>
      </div>
    </div>
  );
}
