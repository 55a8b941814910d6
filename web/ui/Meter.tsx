import { useEffect, useRef } from 'react';
import { meterFraction } from './parameter';

const FLOOR_DB = -60;
const CEILING_DB = 6;

function cssColour(element: Element, name: string): string {
  return getComputedStyle(element).getPropertyValue(name).trim();
}

/**
 * A level meter drawn on canvas: the level as a bar (green, yellow from -12 dB, red from 0 dB)
 * and the held peak as a line. Levels are in dBFS; -Infinity is silence.
 */
export function Meter({
  label,
  levelDb,
  peakDb = levelDb,
  orientation = 'vertical',
  length = 120,
  thickness = 6,
}: {
  label: string;
  levelDb: number;
  peakDb?: number;
  orientation?: 'vertical' | 'horizontal';
  length?: number;
  thickness?: number;
}) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const vertical = orientation === 'vertical';
  const width = vertical ? thickness : length;
  const height = vertical ? length : thickness;

  useEffect(() => {
    const element = canvas.current;
    const context = element?.getContext('2d');
    if (!element || !context) return;
    const scale = window.devicePixelRatio || 1;
    element.width = width * scale;
    element.height = height * scale;
    context.scale(scale, scale);
    context.fillStyle = cssColour(element, '--color-raised');
    context.fillRect(0, 0, width, height);

    const along = (fraction: number) => fraction * length;
    const gradient = vertical
      ? context.createLinearGradient(0, height, 0, 0)
      : context.createLinearGradient(0, 0, width, 0);
    const yellowAt = meterFraction(-12, FLOOR_DB, CEILING_DB);
    const redAt = meterFraction(0, FLOOR_DB, CEILING_DB);
    gradient.addColorStop(0, '#2fbf71');
    gradient.addColorStop(yellowAt, '#2fbf71');
    gradient.addColorStop(yellowAt, '#e6c93a');
    gradient.addColorStop(redAt, '#e6c93a');
    gradient.addColorStop(redAt, '#e5484d');
    context.fillStyle = gradient;
    const filled = along(meterFraction(levelDb, FLOOR_DB, CEILING_DB));
    if (vertical) context.fillRect(0, height - filled, width, filled);
    else context.fillRect(0, 0, filled, height);

    const peak = along(meterFraction(peakDb, FLOOR_DB, CEILING_DB));
    if (peak > 0) {
      context.fillStyle = cssColour(element, '--color-fg');
      if (vertical) context.fillRect(0, height - peak, width, 1.5);
      else context.fillRect(peak - 1.5, 0, 1.5, height);
    }
  }, [levelDb, peakDb, vertical, width, height, length]);

  const shown = Number.isFinite(levelDb) ? `${levelDb.toFixed(1)} dB` : 'silence';
  return (
    <canvas
      ref={canvas}
      role="meter"
      aria-label={label}
      aria-valuemin={FLOOR_DB}
      aria-valuemax={CEILING_DB}
      aria-valuenow={Number.isFinite(levelDb) ? Math.max(FLOOR_DB, Math.min(CEILING_DB, levelDb)) : FLOOR_DB}
      aria-valuetext={shown}
      className="rounded-sm"
      style={{ width, height }}
    />
  );
}
