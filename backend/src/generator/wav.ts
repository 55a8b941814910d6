/**
 * 16-bit PCM WAV of the given channels (equal lengths, samples in −1…1). Rounding, not dither,
 * so that the same samples always give the same bytes.
 */
export function encodeWav(channels: readonly Float32Array[], sampleRate: number): Uint8Array {
  const channelCount = channels.length;
  const frames = channels[0]?.length ?? 0;
  const dataBytes = frames * channelCount * 2;
  const bytes = new Uint8Array(44 + dataBytes);
  const view = new DataView(bytes.buffer);
  const text = (offset: number, value: string) => {
    for (let i = 0; i < value.length; i++) view.setUint8(offset + i, value.charCodeAt(i));
  };
  text(0, 'RIFF');
  view.setUint32(4, 36 + dataBytes, true);
  text(8, 'WAVE');
  text(12, 'fmt ');
  view.setUint32(16, 16, true);
  view.setUint16(20, 1, true);
  view.setUint16(22, channelCount, true);
  view.setUint32(24, sampleRate, true);
  view.setUint32(28, sampleRate * channelCount * 2, true);
  view.setUint16(32, channelCount * 2, true);
  view.setUint16(34, 16, true);
  text(36, 'data');
  view.setUint32(40, dataBytes, true);
  // PCM samples are little-endian, as typed arrays are on every platform Node runs on.
  const samples = new Int16Array(bytes.buffer, 44, frames * channelCount);
  channels.forEach((channel, c) => {
    for (let frame = 0; frame < frames; frame++) {
      const sample = Math.max(-1, Math.min(1, channel[frame] as number));
      samples[frame * channelCount + c] = Math.round(sample * 32767);
    }
  });
  return bytes;
}

/** The channels of a 16-bit PCM WAV made by `encodeWav`, for checks and analysis. */
export function decodeWav(bytes: Uint8Array): { channels: Float32Array[]; sampleRate: number } {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const channelCount = view.getUint16(22, true);
  const sampleRate = view.getUint32(24, true);
  const frames = view.getUint32(40, true) / (channelCount * 2);
  const channels = Array.from({ length: channelCount }, () => new Float32Array(frames));
  let offset = 44;
  for (let frame = 0; frame < frames; frame++) {
    for (const channel of channels) {
      channel[frame] = view.getInt16(offset, true) / 32767;
      offset += 2;
    }
  }
  return { channels, sampleRate };
}
