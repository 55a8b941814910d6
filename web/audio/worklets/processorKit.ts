// Small helpers shared by the processors. Each processor module is bundled into one
// self-contained file, so these are copied into every worklet that uses them.

export type ParameterMap = Record<string, Float32Array>;

/** A k-rate-style read: the value for frame i, or the block's single value. */
export function valueAt(values: Float32Array | undefined, i: number, fallback: number): number {
  if (!values || values.length === 0) return fallback;
  const v = values.length > 1 ? values[i] : values[0];
  return v === undefined || Number.isNaN(v) ? fallback : v;
}

export function clamp(x: number, lo: number, hi: number): number {
  if (Number.isNaN(x)) return lo;
  return x < lo ? lo : x > hi ? hi : x;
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
