import { readDynamicBands } from '../../../audio/effects/builders/eq';
import type { DynamicBand } from '../../../audio/effects/effectParams';
import { bandFrequencyLabel, DYNAMIC_BAND_EDITOR as EDITOR } from '../../../audio/effects/effectRegistry';
import type { ChainOwner } from '../../../studio/edit/effectChain';
import type { EffectInsert } from '../../../studio/model/types';
import { updateDynamicBand } from '../../../studio/store/effectActions';
import { classes } from '../../../ui/classes';
import { clampToRange, type ParameterRange } from '../../../ui/parameter';

const CELL =
  'h-7 w-full rounded border border-line bg-raised px-1.5 text-xs text-fg tabular-nums hover:border-line-strong';

/** A number typed into a cell, stored on Enter or leaving the cell, clamped and snapped to its range. */
function NumberCell({
  label,
  value,
  range,
  onCommit,
}: {
  label: string;
  value: number;
  range: ParameterRange;
  onCommit: (value: number) => void;
}) {
  const commit = (text: string) => {
    const typed = Number(text);
    if (text.trim() === '' || !Number.isFinite(typed)) return;
    const next = clampToRange(typed, range);
    if (next !== value) onCommit(next);
  };
  return (
    <input
      // Keyed by the value, so that an undo or a clamp shows in the cell.
      key={value}
      type="number"
      aria-label={label}
      className={CELL}
      defaultValue={value}
      min={range.min}
      max={range.max}
      step={range.step}
      onBlur={(event) => commit(event.target.value)}
      onKeyDown={(event) => {
        if (event.key === 'Enter') commit(event.currentTarget.value);
      }}
    />
  );
}

/** Attack and release, stored in seconds, are shown and typed in milliseconds. */
const TIMES = [
  { field: 'attack', short: 'Atk', label: 'Attack', range: EDITOR.attackMs },
  { field: 'release', short: 'Rel', label: 'Release', range: EDITOR.releaseMs },
] as const;

function BandRows({
  band,
  index,
  onChange,
}: {
  band: DynamicBand;
  index: number;
  onChange: (fields: Partial<Omit<DynamicBand, 'id'>>) => void;
}) {
  const name = `Band ${index + 1}`;
  const ratio = EDITOR.ratios.reduce((best, r) => (Math.abs(r - band.ratio) < Math.abs(best - band.ratio) ? r : best));
  return (
    <tbody aria-label={name} className={classes('border-t border-line', !band.enabled && 'opacity-50')}>
      <tr>
        <th scope="row" className="py-1 pr-1 text-left font-medium whitespace-nowrap">
          {bandFrequencyLabel(band.frequency)}
        </th>
        <td className="py-1 pr-1">
          <NumberCell
            label={`${name} Freq`}
            value={Math.round(band.frequency)}
            range={EDITOR.frequency}
            onCommit={(frequency) => onChange({ frequency })}
          />
        </td>
        <td className="py-1 pr-1">
          <NumberCell label={`${name} Q`} value={band.q} range={EDITOR.q} onCommit={(q) => onChange({ q })} />
        </td>
        <td className="py-1 pr-1">
          <NumberCell
            label={`${name} Thresh`}
            value={band.thresholdDb}
            range={EDITOR.thresholdDb}
            onCommit={(thresholdDb) => onChange({ thresholdDb })}
          />
        </td>
        <td className="py-1 pr-1">
          <select
            aria-label={`${name} Ratio`}
            className={CELL}
            value={ratio}
            onChange={(event) => onChange({ ratio: Number(event.target.value) })}
          >
            {EDITOR.ratios.map((r) => (
              <option key={r} value={r}>
                {r}:1
              </option>
            ))}
          </select>
        </td>
        <td className="py-1">
          <button
            type="button"
            aria-label={`${name} on`}
            aria-pressed={band.enabled}
            title={band.enabled ? 'Disable band' : 'Enable band'}
            onClick={() => onChange({ enabled: !band.enabled })}
            className={classes(
              'h-7 w-10 rounded border text-2xs font-bold',
              band.enabled ? 'border-accent bg-accent-soft text-accent-text' : 'border-line bg-raised text-fg-muted',
            )}
          >
            {band.enabled ? 'ON' : 'OFF'}
          </button>
        </td>
      </tr>
      <tr className="text-fg-muted">
        <td />
        <td className="pb-1.5 pr-1">
          <label className="flex h-7 items-center gap-1">
            <input
              type="checkbox"
              checked={band.mode === 'boost'}
              onChange={(event) => onChange({ mode: event.target.checked ? 'boost' : 'cut' })}
              aria-label={`${name} boost`}
            />
            boost
          </label>
        </td>
        {TIMES.map(({ field, short, label, range }) => (
          <td key={field} colSpan={2} className="pr-1 pb-1.5">
            <span className="flex items-center gap-1">
              <span aria-hidden>{short}</span>
              <NumberCell
                label={`${name} ${label} (ms)`}
                value={Number((band[field] * 1000).toFixed(1))}
                range={range}
                onCommit={(value) => onChange({ [field]: value / 1000 })}
              />
              <span aria-hidden>ms</span>
            </span>
          </td>
        ))}
      </tr>
    </tbody>
  );
}

const COLUMNS = ['Band', 'Freq', 'Q', 'Thresh', 'Ratio'];

/** The band editor of a dynamic EQ: one row per band, the default four while the insert stores none. */
export function DynamicBandsPanel({ owner, insert }: { owner: ChainOwner; insert: EffectInsert }) {
  const bands = readDynamicBands(insert.dynamicBands);
  return (
    <table aria-label="Bands" className="w-full table-fixed border-t border-line text-xs">
      <colgroup>
        <col className="w-[4.5rem]" />
        <col />
        <col className="w-14" />
        <col className="w-14" />
        <col className="w-[4.5rem]" />
        <col className="w-11" />
      </colgroup>
      <thead className="text-left text-2xs tracking-wide text-fg-subtle uppercase">
        <tr>
          {COLUMNS.map((column) => (
            <th key={column} scope="col" className="py-1 font-semibold">
              {column}
            </th>
          ))}
          <th scope="col" className="py-1 font-semibold">
            <span className="sr-only">On</span>
          </th>
        </tr>
      </thead>
      {bands.map((band, index) => (
        <BandRows
          key={band.id}
          band={band}
          index={index}
          onChange={(fields) => updateDynamicBand(owner, insert.id, index, fields)}
        />
      ))}
    </table>
  );
}
