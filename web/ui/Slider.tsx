import { Slider as RadixSlider } from 'radix-ui';
import type { ParameterRange } from './parameter';

/** A labelled linear control (faders, sends, settings); arrows, Page Up/Down and Home/End work as on a knob. */
export function Slider({
  label,
  value,
  onChange,
  range,
  format = String,
  orientation = 'horizontal',
  caption = label,
}: {
  label: string;
  /** The visible name, when the accessible one says more than the surroundings need (defaults to `label`). */
  caption?: string;
  value: number;
  onChange: (value: number) => void;
  range: ParameterRange;
  format?: (value: number) => string;
  orientation?: 'horizontal' | 'vertical';
}) {
  const vertical = orientation === 'vertical';
  return (
    <div className={vertical ? 'inline-flex flex-col items-center gap-1' : 'flex flex-col gap-1'}>
      <div className="flex justify-between gap-2 text-xs text-fg-muted" aria-hidden="true">
        <span>{caption}</span>
        {!vertical && <span className="tabular-nums">{format(value)}</span>}
      </div>
      <RadixSlider.Root
        value={[value]}
        onValueChange={([next]) => next !== undefined && onChange(next)}
        min={range.min}
        max={range.max}
        step={range.step}
        orientation={orientation}
        className={`relative flex touch-none items-center select-none ${vertical ? 'h-32 w-5 flex-col' : 'h-5 w-full'}`}
      >
        <RadixSlider.Track className={`relative grow rounded-full bg-raised ${vertical ? 'w-1' : 'h-1'}`}>
          <RadixSlider.Range className={`absolute rounded-full bg-accent ${vertical ? 'w-full' : 'h-full'}`} />
        </RadixSlider.Track>
        <RadixSlider.Thumb
          aria-label={label}
          aria-valuetext={format(value)}
          className="block size-3.5 rounded-full border border-line-strong bg-fg shadow"
        />
      </RadixSlider.Root>
      {vertical && (
        <span className="text-2xs text-fg-muted tabular-nums" aria-hidden="true">
          {format(value)}
        </span>
      )}
    </div>
  );
}
