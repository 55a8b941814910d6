import { useRef, type KeyboardEvent, type PointerEvent } from 'react';
import { fractionOf, valueForDrag, valueForKey, type ParameterRange } from './parameter';

const SWEEP_DEGREES = 270;
const DRAG_TRAVEL_PIXELS = 200;

/**
 * A rotary control for an audio parameter. It is an ARIA slider: arrows step, Page Up/Down move a
 * tenth of the range, Home/End go to the ends; dragging up or down turns it; a double click returns
 * to `defaultValue`. `format` gives the value text read out and shown beneath.
 */
export function Knob({
  label,
  value,
  onChange,
  range,
  defaultValue = range.min,
  format = String,
  size = 40,
}: {
  label: string;
  value: number;
  onChange: (value: number) => void;
  range: ParameterRange;
  defaultValue?: number;
  format?: (value: number) => string;
  size?: number;
}) {
  const drag = useRef<{ startY: number; startValue: number } | null>(null);
  const angle = -SWEEP_DEGREES / 2 + fractionOf(value, range) * SWEEP_DEGREES;
  const radius = size / 2 - 3;
  const arc = (fraction: number) => {
    const a = ((-SWEEP_DEGREES / 2 + fraction * SWEEP_DEGREES - 90) * Math.PI) / 180;
    return `${size / 2 + radius * Math.cos(a)} ${size / 2 + radius * Math.sin(a)}`;
  };
  const fraction = fractionOf(value, range);

  const onKeyDown = (event: KeyboardEvent) => {
    const next = valueForKey(event.key, value, range);
    if (next === null) return;
    event.preventDefault();
    if (next !== value) onChange(next);
  };
  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    event.currentTarget.setPointerCapture(event.pointerId);
    drag.current = { startY: event.clientY, startValue: value };
  };
  const onPointerMove = (event: PointerEvent) => {
    if (!drag.current) return;
    const next = valueForDrag(drag.current.startValue, event.clientY - drag.current.startY, DRAG_TRAVEL_PIXELS, range);
    if (next !== value) onChange(next);
  };

  return (
    <div className="inline-flex flex-col items-center gap-1 select-none">
      <div
        role="slider"
        tabIndex={0}
        aria-label={label}
        aria-valuemin={range.min}
        aria-valuemax={range.max}
        aria-valuenow={value}
        aria-valuetext={format(value)}
        aria-orientation="vertical"
        onKeyDown={onKeyDown}
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={() => (drag.current = null)}
        onDoubleClick={() => onChange(defaultValue)}
        className="cursor-ns-resize touch-none rounded-full"
        style={{ width: size, height: size }}
      >
        <svg width={size} height={size} aria-hidden="true">
          <path
            d={`M ${arc(0)} A ${radius} ${radius} 0 1 1 ${arc(1)}`}
            className="fill-none stroke-line-strong"
            strokeWidth={3}
            strokeLinecap="round"
          />
          {fraction > 0 && (
            <path
              d={`M ${arc(0)} A ${radius} ${radius} 0 ${fraction * SWEEP_DEGREES > 180 ? 1 : 0} 1 ${arc(fraction)}`}
              className="fill-none stroke-accent"
              strokeWidth={3}
              strokeLinecap="round"
            />
          )}
          <circle cx={size / 2} cy={size / 2} r={radius - 5} className="fill-raised stroke-line" />
          <line
            x1={size / 2}
            y1={size / 2 - (radius - 12)}
            x2={size / 2}
            y2={size / 2 - (radius - 6)}
            transform={`rotate(${angle} ${size / 2} ${size / 2})`}
            className="stroke-fg"
            strokeWidth={2}
            strokeLinecap="round"
          />
        </svg>
      </div>
      <span className="text-2xs text-fg-muted tabular-nums" aria-hidden="true">
        {format(value)}
      </span>
      <span className="text-2xs font-medium text-fg-subtle" aria-hidden="true">
        {label}
      </span>
    </div>
  );
}
