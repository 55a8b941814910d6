import { Ellipsis, GripVertical, Power } from 'lucide-react';
import { useState, type DragEvent } from 'react';
import { effectDefinition, insertLabel } from '../../../audio/effects/effectRegistry';
import { feedback } from '../../../services/feedback';
import {
  DRY_GAIN,
  WET_GAIN,
  effectBlend,
  takeSnapshot,
  type ChainOwner,
  type EffectSnapshot,
} from '../../../studio/edit/effectChain';
import type { EffectInsert } from '../../../studio/model/types';
import {
  recallSnapshot,
  removeEffect,
  reorderEffects,
  setEffectParameter,
  toggleEffectBypass,
} from '../../../studio/store/effectActions';
import { gesture } from '../gesture';
import { Button } from '../../../ui/Button';
import { classes } from '../../../ui/classes';
import { IconButton } from '../../../ui/IconButton';
import { DeleteIcon, DuplicateIcon, PluginsIcon } from '../../../ui/icons';
import { Menu, MenuItem } from '../../../ui/Menu';
import { Slider } from '../../../ui/Slider';
import { Tooltip } from '../../../ui/Tooltip';
import { copyEffect } from './effectClipboard';
import { DynamicBandsPanel } from './DynamicBandsPanel';
import { EffectControl } from './EffectControl';
import { ExternalParams } from './ExternalParams';
import { EFFECT_ICONS } from './effectIcons';
import { MeterPanel } from './MeterPanel';
import { SidechainPanel } from './SidechainPanel';
import { useWebPluginStatus } from './useWebPluginStatus';

const DRAG_TYPE = 'application/x-quorvale-insert-index';
const percent = (value: number) => `${Math.round(value * 100)}%`;
const BLEND_RANGE = { min: 0, max: 1, step: 0.01 };

function SnapshotButtons({ owner, insert }: { owner: ChainOwner; insert: EffectInsert }) {
  const [slots, setSlots] = useState<Partial<Record<'A' | 'B', EffectSnapshot>>>({});
  const press = (slot: 'A' | 'B', store: boolean) => {
    const stored = slots[slot];
    if (stored && !store) {
      recallSnapshot(owner, insert.id, slot, stored);
      return;
    }
    setSlots((s) => ({ ...s, [slot]: takeSnapshot(insert) }));
    feedback.notify({ kind: 'success', title: `Stored snapshot ${slot} for ${insert.name}` });
  };
  return (
    <>
      {(['A', 'B'] as const).map((slot) => (
        <Tooltip key={slot} content={slots[slot] ? `Recall ${slot} (Shift-click stores)` : `Store ${slot}`}>
          <button
            type="button"
            aria-label={`Snapshot ${slot}`}
            onClick={(event) => press(slot, event.shiftKey)}
            className={classes(
              'h-5 w-5 rounded text-2xs font-bold',
              slots[slot] ? 'bg-accent-soft text-accent-text' : 'border border-line text-fg-subtle hover:text-fg',
            )}
          >
            {slot}
          </button>
        </Tooltip>
      ))}
    </>
  );
}

/** A web plug-in that is loading, or could not load and passes audio unchanged, says so. */
function WebPluginStatusLine({ insert }: { insert: EffectInsert }) {
  const status = useWebPluginStatus(insert.id);
  if (status?.state === 'loading') return <p className="text-xs text-fg-muted">Loading {insert.name}…</p>;
  if (status?.state !== 'failed') return null;
  return (
    <div role="status" className="flex flex-col gap-1 text-xs">
      <p className="text-danger-text">{status.error}</p>
      <p className="text-fg-subtle">Until it loads, this insert passes audio unchanged.</p>
    </div>
  );
}

/** A card of the chain: its header of actions, then its controls, blend and meter. */
export function EffectCard({
  owner,
  insert,
  index,
  count,
  tempo,
  blend,
  dragOver,
  onDragOverIndex,
}: {
  owner: ChainOwner;
  insert: EffectInsert;
  index: number;
  count: number;
  tempo: number;
  /** Whether the chain plays a wet/dry blend (track chains do, the master chain does not). */
  blend: boolean;
  dragOver: boolean;
  onDragOverIndex: (index: number | null) => void;
}) {
  const definition = effectDefinition(insert.type);
  const Icon = definition ? EFFECT_ICONS[definition.icon] : PluginsIcon;
  const typeLabel = insertLabel(insert);
  const valueOf = (name: string) => {
    const stored = insert.parameters[name];
    return typeof stored === 'number' && Number.isFinite(stored) ? stored : (definition?.defaults[name] ?? 0);
  };
  const set = (name: string, value: number) => setEffectParameter(owner, insert.id, name, value);
  const { wet, dry } = effectBlend(insert);

  const onDrop = (event: DragEvent) => {
    event.preventDefault();
    onDragOverIndex(null);
    const from = Number(event.dataTransfer.getData(DRAG_TYPE));
    if (Number.isInteger(from)) reorderEffects(owner, from, index);
  };

  return (
    <li
      aria-label={insert.name}
      data-insert-id={insert.id}
      onDragOver={(event) => {
        if (!event.dataTransfer.types.includes(DRAG_TYPE)) return;
        event.preventDefault();
        onDragOverIndex(index);
      }}
      onDragLeave={() => onDragOverIndex(null)}
      onDrop={onDrop}
      className={classes(
        'flex shrink-0 flex-col rounded-lg border',
        definition?.panel === 'dynamic-bands' ? 'w-[27rem]' : 'w-72',
        dragOver ? 'border-accent' : 'border-line',
        insert.enabled ? 'bg-panel' : 'border-dashed bg-canvas',
      )}
    >
      <div className="flex items-center gap-1.5 border-b border-line px-2 py-1.5">
        <span
          draggable
          aria-hidden
          title="Drag to reorder"
          onDragStart={(event) => {
            event.dataTransfer.setData(DRAG_TYPE, String(index));
            event.dataTransfer.effectAllowed = 'move';
          }}
          onDragEnd={() => onDragOverIndex(null)}
          className="cursor-grab text-fg-subtle active:cursor-grabbing"
          data-drag-handle
        >
          <GripVertical className="size-4" />
        </span>
        <Icon aria-hidden className="size-4 shrink-0 text-fg-muted" />
        <div className="flex min-w-0 flex-1 flex-col leading-tight">
          <span className="truncate text-sm font-medium">{insert.name}</span>
          {typeLabel !== insert.name && <span className="truncate text-2xs text-fg-subtle">{typeLabel}</span>}
        </div>
        {insert.sidechainSourceTrackId && (
          <span className="rounded bg-accent-soft px-1 text-2xs font-bold text-accent-text" title="Sidechain keyed">
            SC
          </span>
        )}
        <SnapshotButtons owner={owner} insert={insert} />
        <IconButton
          icon={Power}
          size="sm"
          label={insert.enabled ? 'Bypass' : 'Enable'}
          pressed={!insert.enabled}
          onClick={() => toggleEffectBypass(owner, insert.id)}
        />
        <Menu
          label={`${insert.name} actions`}
          align="end"
          trigger={
            <Button size="sm" variant="ghost" aria-label={`More for ${insert.name}`} className="w-6 px-0">
              <Ellipsis aria-hidden />
            </Button>
          }
        >
          <MenuItem disabled={index === 0} onSelect={() => reorderEffects(owner, index, index - 1)}>
            Move earlier
          </MenuItem>
          <MenuItem disabled={index === count - 1} onSelect={() => reorderEffects(owner, index, index + 1)}>
            Move later
          </MenuItem>
          <MenuItem icon={DuplicateIcon} onSelect={() => copyEffect(insert)}>
            Copy
          </MenuItem>
          <MenuItem icon={DeleteIcon} onSelect={() => removeEffect(owner, insert.id)}>
            Remove
          </MenuItem>
        </Menu>
      </div>
      {/* A bypassed card is dimmed in its drawings only: its texts keep their contrast. */}
      <div
        data-bypassed={!insert.enabled || undefined}
        className={classes(
          'flex flex-col gap-3 p-3',
          !insert.enabled && '[&_canvas]:opacity-40 [&_span[data-orientation]]:opacity-40 [&_svg]:opacity-40',
        )}
      >
        {definition && definition.controls.length > 0 && (
          <div className="flex flex-wrap items-start gap-x-3 gap-y-2">
            {definition.controls.map((control) => (
              <div key={control.name} {...gesture(`Set ${typeLabel} ${control.label}`)}>
                <EffectControl
                  control={control}
                  value={valueOf(control.name)}
                  defaultValue={definition.defaults[control.name] ?? 0}
                  tempo={tempo}
                  onChange={(value) => set(control.name, value)}
                />
              </div>
            ))}
          </div>
        )}
        {insert.external?.format === 'wam' && <WebPluginStatusLine insert={insert} />}
        {insert.type === 'external' && (
          <div {...gesture(`Edit ${insert.name}`)}>
            <ExternalParams insert={insert} onChange={set} />
          </div>
        )}
        {!definition && insert.type !== 'external' && (
          <p className="text-xs text-fg-subtle">Unknown effect type “{insert.type}”: it passes audio unchanged.</p>
        )}
        {(definition?.panel === 'spectrum' || definition?.panel === 'phase' || definition?.panel === 'tuner') && (
          <MeterPanel kind={definition.panel} insertId={insert.id} valueOf={valueOf} />
        )}
        {/* The master chain is keyed by nothing: only track inserts take a sidechain. */}
        {definition?.panel === 'sidechain' && owner !== 'master' && <SidechainPanel owner={owner} insert={insert} />}
        {definition?.panel === 'dynamic-bands' && <DynamicBandsPanel owner={owner} insert={insert} />}
        {blend && definition?.category !== 'meter' && (
          <div className="grid grid-cols-2 gap-3">
            <div {...gesture(`Set ${typeLabel} Wet`)}>
              <Slider label="Wet" value={wet} range={BLEND_RANGE} format={percent} onChange={(v) => set(WET_GAIN, v)} />
            </div>
            <div {...gesture(`Set ${typeLabel} Dry`)}>
              <Slider label="Dry" value={dry} range={BLEND_RANGE} format={percent} onChange={(v) => set(DRY_GAIN, v)} />
            </div>
          </div>
        )}
      </div>
    </li>
  );
}
