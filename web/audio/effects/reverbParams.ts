import { REVERB_RANGES } from './effectParams.ts';
import { clamp } from '../math.ts';
import { readParam } from './params.ts';

export type ReverbParams = { -readonly [K in keyof typeof REVERB_RANGES]: number };
type ReverbName = keyof typeof REVERB_RANGES;
const NAMES = Object.keys(REVERB_RANGES) as ReverbName[];

const isFinite = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

/**
 * Complete reverb parameters: base defaults, then the overrides, then the stored values (which win).
 * A project saved before `size` existed stores `roomSize` in seconds (0.05–5), rescaled by 1/5.
 */
export function normaliseReverbParams(
  stored: Readonly<Record<string, unknown>> | undefined,
  overrides: Partial<ReverbParams> = {},
): ReverbParams {
  const values = {} as ReverbParams;
  for (const name of NAMES) values[name] = overrides[name] ?? REVERB_RANGES[name][0];
  const size = stored?.size;
  const roomSize = stored?.roomSize;
  if (isFinite(size)) values.size = size;
  else if (isFinite(roomSize)) values.size = roomSize > 1 ? roomSize / 5 : roomSize;
  for (const name of NAMES) {
    const value = stored?.[name];
    if (name !== 'size' && isFinite(value)) values[name] = value;
  }
  for (const name of NAMES) values[name] = readParam(values[name], REVERB_RANGES[name]);
  values.type = Math.round(clamp(values.type, 0, 3));
  return values;
}
