// Small helpers shared by the processors. Each processor module is bundled into one
// self-contained file, so these (and the parameter table) are copied into every worklet that uses them.
import type { ParamTable, Range } from '../effects/params.ts';
import { clamp } from '../math.ts';

export type ParameterMap = Record<string, Float32Array>;

/**
 * A processor's parameter descriptors, one per entry of its table and in the table's order:
 * k-rate, unless named in `aRate` (read per sample).
 */
export function describeParameters(table: ParamTable, aRate: readonly string[] = []): AudioParamDescriptor[] {
  return Object.entries(table).map(([name, [defaultValue, minValue, maxValue]]) => ({
    name,
    defaultValue,
    minValue,
    maxValue,
    automationRate: aRate.includes(name) ? 'a-rate' : 'k-rate',
  }));
}

/**
 * A parameter's value for frame i, or the block's single value, clamped into its range as the browser
 * clamps an AudioParam to its nominal range; the range's default when the value is missing or NaN.
 */
export function valueAt(values: Float32Array | undefined, i: number, range: Range): number {
  const v = values === undefined || values.length === 0 ? undefined : values.length > 1 ? values[i] : values[0];
  return v === undefined || Number.isNaN(v) ? range[0] : clamp(v, range[1], range[2]);
}

/** Zero-fills every output channel: used when no input is connected. */
export function silence(output: Float32Array[]): void {
  for (const channel of output) channel.fill(0);
}

/**
 * The first input and output, and how many channels both have; with nothing connected the output
 * is silenced and null returned.
 */
export function connectedBuses(
  inputs: Float32Array[][],
  outputs: Float32Array[][],
): { input: Float32Array[]; output: Float32Array[]; channels: number } | null {
  const input = inputs[0] ?? [];
  const output = outputs[0] ?? [];
  if (input.length === 0) {
    silence(output);
    return null;
  }
  return { input, output, channels: Math.min(input.length, output.length) };
}

/** One-pole smoothing coefficient for a time constant in seconds. */
export function timeCoefficient(seconds: number, sr: number): number {
  return Math.exp(-1 / (seconds * sr));
}
