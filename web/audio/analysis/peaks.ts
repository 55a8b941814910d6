/**
 * Waveform overviews: for each of `bins` equal slices of the audio, the lowest and highest sample
 * over all channels. Drawn as one vertical line per bin, this shows transients that an average
 * would smooth away.
 */
export interface Peaks {
  min: Float32Array;
  max: Float32Array;
}

export function computePeaks(channels: readonly Float32Array[], bins: number): Peaks {
  const count = Math.max(0, Math.floor(bins));
  const min = new Float32Array(count);
  const max = new Float32Array(count);
  const length = channels.reduce((longest, channel) => Math.max(longest, channel.length), 0);
  if (count === 0 || length === 0) return { min, max };
  for (let bin = 0; bin < count; bin++) {
    const start = Math.floor((bin * length) / count);
    // Every bin covers at least one sample, so a short sound still draws as many bins as asked.
    const end = Math.max(start + 1, Math.floor(((bin + 1) * length) / count));
    let low = Infinity;
    let high = -Infinity;
    for (const channel of channels) {
      for (let i = start; i < Math.min(end, channel.length); i++) {
        const sample = channel[i]!;
        if (sample < low) low = sample;
        if (sample > high) high = sample;
      }
    }
    min[bin] = low === Infinity ? 0 : low;
    max[bin] = high === -Infinity ? 0 : high;
  }
  return { min, max };
}
