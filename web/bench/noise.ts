export const SAMPLE_RATE = 48_000;

/** Deterministic stereo white noise at 48 kHz, peak `amplitude`; each seed gives other noise. */
export function noiseBuffer(seconds: number, seed = 1, amplitude = 0.25): AudioBuffer {
  const length = seconds * SAMPLE_RATE;
  const buffer = new AudioBuffer({ numberOfChannels: 2, length, sampleRate: SAMPLE_RATE });
  let state = seed;
  for (let c = 0; c < 2; c++) {
    const data = buffer.getChannelData(c);
    for (let i = 0; i < length; i++) {
      state ^= state << 13;
      state ^= state >>> 17;
      state ^= state << 5;
      data[i] = ((state >>> 0) / 0xffffffff - 0.5) * 2 * amplitude;
    }
  }
  return buffer;
}
