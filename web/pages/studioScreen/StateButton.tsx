import type { Track } from '../../studio/model/types';
import { updateTrack } from '../../studio/store/trackActions';
import { classes } from '../../ui/classes';
import { Tooltip } from '../../ui/Tooltip';

/** The M and S buttons of a track header: lit in the studio's mute and solo colours while on. */
export function StateButton({
  letter,
  label,
  on,
  onColour,
  onToggle,
}: {
  letter: string;
  label: string;
  on: boolean;
  onColour: string;
  onToggle: () => void;
}) {
  return (
    <Tooltip content={label}>
      <button
        type="button"
        aria-label={label}
        aria-pressed={on}
        onClick={(event) => {
          event.stopPropagation();
          onToggle();
        }}
        className={classes(
          'h-5 w-6 rounded text-2xs font-bold transition-colors',
          on ? `${onColour} text-on-state` : 'border border-line bg-canvas text-fg-muted hover:bg-hover hover:text-fg',
        )}
      >
        {letter}
      </button>
    </Tooltip>
  );
}

/** A track's M and S pair, toggling its mute and solo as undoable edits. */
export function MuteSoloButtons({ track }: { track: Pick<Track, 'id' | 'name' | 'muted' | 'solo'> }) {
  return (
    <>
      <StateButton
        letter="M"
        label={`Mute ${track.name}`}
        on={track.muted}
        onColour="bg-mute"
        onToggle={() => updateTrack(track.id, { muted: !track.muted })}
      />
      <StateButton
        letter="S"
        label={`Solo ${track.name}`}
        on={track.solo}
        onColour="bg-solo"
        onToggle={() => updateTrack(track.id, { solo: !track.solo })}
      />
    </>
  );
}
