export const SAMPLE_RATE = 48_000;

/** Deterministic stereo white noise at 48 kHz, peak `amplitude`, as two channels; each seed gives other noise. */
export function noiseChannels(seconds: number, seed = 1, amplitude = 0.25): [Float32Array, Float32Array] {
  const length = seconds * SAMPLE_RATE;
  const channels: [Float32Array, Float32Array] = [new Float32Array(length), new Float32Array(length)];
  let state = seed;
  for (const data of channels) {
    for (let i = 0; i < length; i++) {
      state ^= state << 13;
      state ^= state >>> 17;
      state ^= state << 5;
      data[i] = ((state >>> 0) / 0xffffffff - 0.5) * 2 * amplitude;
    }
  }
  return channels;
}

/** The same noise in an AudioBuffer (browser benchmarks). */
export function noiseBuffer(seconds: number, seed = 1, amplitude = 0.25): AudioBuffer {
  const channels = noiseChannels(seconds, seed, amplitude);
  const buffer = new AudioBuffer({ numberOfChannels: 2, length: channels[0].length, sampleRate: SAMPLE_RATE });
  channels.forEach((data, c) => buffer.copyToChannel(data as Float32Array<ArrayBuffer>, c));
  return buffer;
}
