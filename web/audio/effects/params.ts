import { clamp } from '../math.ts';

/** A parameter's builder default and its clamp range. */
export type Range = readonly [defaultValue: number, lo: number, hi: number];
export type ParamTable = Readonly<Record<string, Range>>;
export type ParamValues<T extends ParamTable> = { -readonly [K in keyof T]: number };

/** A stored value when it is a finite number, else the default; then clamped. */
export function readParam(stored: unknown, [defaultValue, lo, hi]: Range): number {
  const value = typeof stored === 'number' && Number.isFinite(stored) ? stored : defaultValue;
  return clamp(value, lo, hi);
}

export function readParams<T extends ParamTable>(
  stored: Readonly<Record<string, unknown>> | undefined,
  table: T,
): ParamValues<T> {
  const values = {} as ParamValues<T>;
  for (const name of Object.keys(table) as (keyof T & string)[]) values[name] = readParam(stored?.[name], table[name]!);
  return values;
}
