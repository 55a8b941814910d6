import type { ChainOwner } from '../../../studio/edit/effectChain';
import type { EffectInsert } from '../../../studio/model/types';
import { updateEffect } from '../../../studio/store/effectActions';
import { useStudio } from '../../../studio/store/studioStore';
import { Select } from '../../../ui/Select';
import { Toggle } from '../../../ui/Toggle';

const NO_KEY = 'none';

/**
 * Which track's output keys this insert. Only other tracks can key it (a track cannot duck to itself);
 * a key track that was deleted shows as none, which is how the live chain plays it.
 */
export function SidechainPanel({ owner, insert }: { owner: ChainOwner; insert: EffectInsert }) {
  const tracks = useStudio((s) => s.project.tracks);
  const ownTrackId = owner === 'master' ? undefined : owner.trackId;
  const keys = tracks.filter((track) => track.id !== ownTrackId);
  const keyId = keys.find((track) => track.id === insert.sidechainSourceTrackId)?.id ?? NO_KEY;
  return (
    <div className="flex items-end gap-4 border-t border-line pt-3">
      <Select
        label="Sidechain"
        className="min-w-0 flex-1"
        value={keyId}
        options={[{ value: NO_KEY, label: 'None' }, ...keys.map((track) => ({ value: track.id, label: track.name }))]}
        onValueChange={(value) =>
          updateEffect(owner, insert.id, { sidechainSourceTrackId: value === NO_KEY ? undefined : value })
        }
      />
      <div className="shrink-0 pb-1.5 whitespace-nowrap">
        <Toggle
          label="Key Listen"
          checked={insert.sidechainKeyListen === true}
          disabled={keyId === NO_KEY}
          onCheckedChange={(checked) => updateEffect(owner, insert.id, { sidechainKeyListen: checked })}
        />
      </div>
    </div>
  );
}
