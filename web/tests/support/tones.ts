// Test signals and measurements for pitch and stretch: sines, and frequency by zero crossings.

export function sine(frequency: number, seconds: number, sampleRate: number, amplitude = 0.5): Float32Array {
  return Float32Array.from(
    { length: Math.round(seconds * sampleRate) },
    (_, i) => amplitude * Math.sin((2 * Math.PI * frequency * i) / sampleRate),
  );
}

/**
 * Frequency of a near-pure tone between `from` and `to` (fractions of the signal, skipping the
 * edges where stretchers ramp in and out): rising zero crossings located by linear interpolation,
 * cycles over the time between the first and last.
 */
export function measureFrequency(signal: Float32Array, sampleRate: number, from = 0.2, to = 0.8): number {
  const crossings: number[] = [];
  for (let i = Math.floor(signal.length * from); i < Math.floor(signal.length * to); i++) {
    const a = signal[i] as number;
    const b = signal[i + 1] as number;
    if (a < 0 && b >= 0) crossings.push(i + a / (a - b));
  }
  const first = crossings[0];
  const last = crossings[crossings.length - 1];
  if (first === undefined || last === undefined || crossings.length < 3) return NaN;
  return ((crossings.length - 1) * sampleRate) / (last - first);
}

export function cents(measured: number, expected: number): number {
  return 1200 * Math.log2(measured / expected);
}

export function rms(signal: Float32Array, from = 0, to = signal.length): number {
  let sum = 0;
  for (let i = from; i < to; i++) sum += (signal[i] as number) ** 2;
  return Math.sqrt(sum / Math.max(1, to - from));
}
