import type { Track } from '../../studio/model/types';
import { selectTrack, useStudio } from '../../studio/store/studioStore';
import { addClipToTrack, deleteTrack, duplicateTrack, updateTrack } from '../../studio/store/trackActions';
import { Button } from '../../ui/Button';

const seconds = (value: number) => `${Math.round(value * 100) / 100}s`;

function TrackRow({ track, selected }: { track: Track; selected: boolean }) {
  const clips = [...track.clips].sort((a, b) => a.startTime - b.startTime);
  return (
    <li
      aria-label={track.name}
      aria-selected={selected}
      onClick={() => selectTrack(track.id)}
      className={`flex items-center gap-3 border-b border-neutral-800 px-3 py-2 ${selected ? 'bg-neutral-800/60' : ''}`}
    >
      <span className="h-8 w-1.5 shrink-0 rounded" style={{ backgroundColor: track.color }} aria-hidden />
      <div className="w-44 shrink-0">
        <div className="truncate font-medium">{track.name}</div>
        <div className="text-xs text-neutral-400 uppercase">{track.type}</div>
      </div>
      <Button
        variant="ghost"
        aria-pressed={track.muted}
        aria-label={`Mute ${track.name}`}
        className={track.muted ? 'text-amber-300' : ''}
        onClick={() => updateTrack(track.id, { muted: !track.muted })}
      >
        M
      </Button>
      <ul className="flex min-w-0 flex-1 flex-wrap gap-1" aria-label={`Clips on ${track.name}`}>
        {clips.map((clip) => (
          <li
            key={clip.id}
            className="rounded px-2 py-0.5 text-xs text-neutral-950"
            style={{ backgroundColor: clip.color }}
          >
            {clip.name} · {seconds(clip.startTime)}–{seconds(clip.startTime + clip.duration)}
          </li>
        ))}
      </ul>
      {(track.type === 'audio' || track.type === 'midi') && (
        <Button variant="ghost" onClick={() => addClipToTrack(track.id)}>
          Add clip
        </Button>
      )}
      <Button variant="ghost" aria-label={`Duplicate ${track.name}`} onClick={() => duplicateTrack(track.id)}>
        Duplicate
      </Button>
      <Button variant="ghost" aria-label={`Delete ${track.name}`} onClick={() => deleteTrack(track.id)}>
        Delete
      </Button>
    </li>
  );
}

/** Tracks and their clips as a plain list; the arrangement timeline replaces it. */
export function TrackList() {
  const tracks = useStudio((s) => s.project.tracks);
  const selectedId = useStudio((s) => s.selectedTrackId);
  if (tracks.length === 0) {
    return <p className="p-8 text-center text-neutral-400">No tracks yet. Add one from “Add track”.</p>;
  }
  return (
    <ul aria-label="Tracks" className="flex flex-col">
      {tracks.map((track) => (
        <TrackRow key={track.id} track={track} selected={track.id === selectedId} />
      ))}
    </ul>
  );
}
