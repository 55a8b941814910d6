import { formatControlValue, type EffectControl as Control } from '../../../audio/effects/effectRegistry';
import { clamp } from '../../../audio/math';
import { classes } from '../../../ui/classes';
import { Knob } from '../../../ui/Knob';
import { Select } from '../../../ui/Select';

/** One parameter of an insert, drawn as its registry control says: a knob, a switch button or a choice. */
export function EffectControl({
  control,
  value,
  defaultValue,
  tempo,
  onChange,
}: {
  control: Control;
  value: number;
  defaultValue: number;
  /** What a tempo-storing switch writes when turned on. */
  tempo: number;
  onChange: (value: number) => void;
}) {
  if (control.kind === 'range') {
    const range = { min: control.min, max: control.max, step: control.step };
    return (
      <Knob
        label={control.label}
        // A stored value outside the editor's range (an older project, the assistant) shows at the end it is past.
        value={clamp(value, range.min, range.max)}
        range={range}
        defaultValue={defaultValue}
        format={(v) => formatControlValue(control, v)}
        size={36}
        onChange={onChange}
      />
    );
  }
  if (control.kind === 'modes') {
    const index = clamp(Math.round(value), 0, control.options.length - 1);
    return (
      <Select
        label={control.label}
        value={String(index)}
        options={control.options.map((label, i) => ({ value: String(i), label }))}
        onValueChange={(next) => onChange(Number(next))}
        className="w-28"
      />
    );
  }
  const on = value >= 0.5;
  return (
    <button
      type="button"
      aria-pressed={on}
      aria-label={control.label}
      onClick={() => onChange(on ? 0 : control.storesTempo ? tempo : 1)}
      className={classes(
        'h-7 self-center rounded border px-2 text-xs font-medium',
        on ? 'border-accent bg-accent-soft text-accent-text' : 'border-line bg-raised text-fg-muted hover:text-fg',
      )}
    >
      {control.states ? control.states[on ? 1 : 0] : control.label}
    </button>
  );
}
