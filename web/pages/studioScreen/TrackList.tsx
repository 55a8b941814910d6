import type { Track } from '../../studio/model/types';
import { selectTrack, useStudio } from '../../studio/store/studioStore';
import { addClipToTrack, deleteTrack, duplicateTrack } from '../../studio/store/trackActions';
import { classes } from '../../ui/classes';
import { IconButton } from '../../ui/IconButton';
import { AddIcon, DeleteIcon, DuplicateIcon, EffectsIcon } from '../../ui/icons';
import { ClipBox } from './clips/ClipBox';
import { MuteSoloButtons } from './StateButton';

const PIXELS_PER_SECOND = 16;
const RULER_STEP_SECONDS = 4;
const seconds = (value: number) => `${Math.round(value * 100) / 100}s`;

function TrackHeader({ track, onOpenEffects }: { track: Track; onOpenEffects: () => void }) {
  const playable = track.type === 'audio' || track.type === 'midi';
  return (
    <div className="flex w-60 shrink-0 items-center gap-2 border-r border-line bg-panel py-1.5 pr-1 pl-0">
      <span className="h-9 w-1 shrink-0 rounded-r" style={{ backgroundColor: track.color }} aria-hidden />
      <div className="flex min-w-0 flex-1 flex-col gap-1">
        <div className="truncate text-sm font-medium">{track.name}</div>
        <div className="flex items-center gap-1">
          <MuteSoloButtons track={track} />
          <span className="ml-1 text-2xs text-fg-subtle uppercase">{track.type}</span>
        </div>
      </div>
      <div className="flex items-center">
        <IconButton icon={EffectsIcon} size="sm" label={`Effects for ${track.name}`} onClick={onOpenEffects} />
        {playable && (
          <IconButton
            icon={AddIcon}
            size="sm"
            label={`Add clip to ${track.name}`}
            onClick={() => addClipToTrack(track.id)}
          />
        )}
        <IconButton
          icon={DuplicateIcon}
          size="sm"
          label={`Duplicate ${track.name}`}
          onClick={() => duplicateTrack(track.id)}
        />
        <IconButton icon={DeleteIcon} size="sm" label={`Delete ${track.name}`} onClick={() => deleteTrack(track.id)} />
      </div>
    </div>
  );
}

function TrackRow({
  track,
  selected,
  laneWidth,
  onOpenEffects,
}: {
  track: Track;
  selected: boolean;
  laneWidth: number;
  onOpenEffects: () => void;
}) {
  const clips = [...track.clips].sort((a, b) => a.startTime - b.startTime);
  return (
    <li
      aria-label={track.name}
      aria-selected={selected}
      data-track-id={track.id}
      onClick={() => selectTrack(track.id)}
      className={classes('flex border-b border-line', selected && 'bg-accent-soft/40')}
    >
      <TrackHeader track={track} onOpenEffects={onOpenEffects} />
      <ul
        aria-label={`Clips on ${track.name}`}
        className={classes('relative min-h-12 flex-1', track.muted && 'opacity-45')}
        style={{ minWidth: laneWidth }}
      >
        {clips.map((clip) => (
          <ClipBox key={clip.id} clip={clip} trackId={track.id} pixelsPerSecond={PIXELS_PER_SECOND} />
        ))}
      </ul>
    </li>
  );
}

/** Seconds along the top of the lanes. */
function Ruler({ lengthSeconds }: { lengthSeconds: number }) {
  const marks = Array.from({ length: Math.floor(lengthSeconds / RULER_STEP_SECONDS) + 1 }, (_, i) => i);
  return (
    <div className="sticky top-0 z-10 flex h-6 border-b border-line bg-panel" aria-hidden="true">
      <div className="w-60 shrink-0 border-r border-line" />
      <div className="relative flex-1">
        {marks.map((i) => (
          <span
            key={i}
            className="absolute top-0 h-full border-l border-line pl-1 text-2xs leading-6 text-fg-subtle"
            style={{ left: i * RULER_STEP_SECONDS * PIXELS_PER_SECOND }}
          >
            {seconds(i * RULER_STEP_SECONDS)}
          </span>
        ))}
      </div>
    </div>
  );
}

/** Track headers with their clips laid out in time; the arrangement timeline replaces the lanes. */
export function TrackList({ onOpenEffects }: { onOpenEffects: (trackId: string) => void }) {
  const tracks = useStudio((s) => s.project.tracks);
  const selectedId = useStudio((s) => s.selectedTrackId);
  const end = Math.max(60, ...tracks.flatMap((t) => t.clips.map((c) => c.startTime + c.duration)));
  const laneWidth = (end + RULER_STEP_SECONDS) * PIXELS_PER_SECOND;
  return (
    <div className="min-w-max">
      <Ruler lengthSeconds={end} />
      <ul aria-label="Tracks" className="flex flex-col">
        {tracks.map((track) => (
          <TrackRow
            key={track.id}
            track={track}
            selected={track.id === selectedId}
            laneWidth={laneWidth}
            onOpenEffects={() => onOpenEffects(track.id)}
          />
        ))}
      </ul>
    </div>
  );
}
