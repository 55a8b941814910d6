import type { ChainOwner } from '../../../studio/edit/effectChain';
import { useStudio } from '../../../studio/store/studioStore';
import { classes } from '../../../ui/classes';
import { EffectChainPanel } from './EffectChainPanel';

function ChainEntry({
  label,
  count,
  color,
  selected,
  onSelect,
}: {
  label: string;
  count: number;
  color: string;
  selected: boolean;
  onSelect: () => void;
}) {
  return (
    <li>
      <button
        type="button"
        aria-current={selected ? 'true' : undefined}
        onClick={onSelect}
        className={classes(
          'flex w-full items-center gap-2 rounded px-2 py-1.5 text-left text-sm',
          selected ? 'bg-accent-soft text-fg' : 'text-fg-muted hover:bg-hover hover:text-fg',
        )}
      >
        <span className="h-4 w-1 shrink-0 rounded" style={{ backgroundColor: color }} aria-hidden />
        <span className="flex-1 truncate">{label}</span>
        <span className="text-2xs text-fg-subtle tabular-nums">
          {count}
          <span className="sr-only"> effects</span>
        </span>
      </button>
    </li>
  );
}

/** The FX view: every track's chain and the master's to choose from, and the chosen one's panel. */
export function EffectsView({
  owner,
  onOwnerChange,
}: {
  owner: ChainOwner;
  onOwnerChange: (owner: ChainOwner) => void;
}) {
  const tracks = useStudio((s) => s.project.tracks);
  const masterCount = useStudio((s) => s.project.masterEffects.length);
  // A chosen track that has been deleted leaves the master chain shown.
  const chosen = owner === 'master' ? undefined : tracks.find((t) => t.id === owner.trackId);
  return (
    <div className="flex h-full min-h-0">
      <nav aria-label="Effect chains" className="w-52 shrink-0 overflow-y-auto border-r border-line bg-panel p-2">
        <ul className="flex flex-col gap-0.5">
          {tracks.map((track) => (
            <ChainEntry
              key={track.id}
              label={track.name}
              count={track.effects.length}
              color={track.color}
              selected={chosen?.id === track.id}
              onSelect={() => onOwnerChange({ trackId: track.id })}
            />
          ))}
        </ul>
        <ul className={classes(tracks.length > 0 && 'mt-2 border-t border-line pt-2')}>
          <ChainEntry
            label="Master"
            count={masterCount}
            color="var(--color-fg-subtle)"
            selected={!chosen}
            onSelect={() => onOwnerChange('master')}
          />
        </ul>
      </nav>
      {chosen ? (
        <EffectChainPanel key={chosen.id} owner={{ trackId: chosen.id }} title={chosen.name} />
      ) : (
        <EffectChainPanel key="master" owner="master" title="Master" />
      )}
    </div>
  );
}
