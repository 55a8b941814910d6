/** Audio as plain channel arrays, so the buffer arithmetic runs in Node as in the browser. */

export interface PcmBuffer {
  sampleRate: number;
  channels: Float32Array[];
}

export function pcmLength(buffer: PcmBuffer): number {
  return buffer.channels[0]?.length ?? 0;
}

export function pcmFromAudioBuffer(buffer: AudioBuffer): PcmBuffer {
  return {
    sampleRate: buffer.sampleRate,
    channels: Array.from({ length: buffer.numberOfChannels }, (_, c) => buffer.getChannelData(c).slice()),
  };
}

export function audioBufferFromPcm(pcm: PcmBuffer): AudioBuffer {
  const buffer = new AudioBuffer({
    numberOfChannels: Math.max(1, pcm.channels.length),
    length: Math.max(1, pcmLength(pcm)),
    sampleRate: pcm.sampleRate,
  });
  pcm.channels.forEach((channel, c) => buffer.copyToChannel(channel as Float32Array<ArrayBuffer>, c));
  return buffer;
}
