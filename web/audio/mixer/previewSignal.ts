// A test signal per track for hearing and metering the mixer before anything else plays: a short
// plucked note repeating twice a second, each track on its own pitch of a pentatonic scale.

const PENTATONIC = [0, 2, 4, 7, 9];
const NOTE_SECONDS = 0.5;

export function previewSignal(trackIndex: number, sampleRate: number, seconds: number): Float32Array {
  const step = PENTATONIC[trackIndex % PENTATONIC.length]! + 12 * Math.floor(trackIndex / PENTATONIC.length);
  const frequency = 220 * 2 ** (step / 12);
  const out = new Float32Array(Math.round(seconds * sampleRate));
  const noteFrames = Math.round(NOTE_SECONDS * sampleRate);
  for (let i = 0; i < out.length; i++) {
    const t = (i % noteFrames) / sampleRate;
    const envelope = Math.min(1, t / 0.005) * Math.exp(-t * 6);
    out[i] = 0.3 * envelope * Math.sin(2 * Math.PI * frequency * (i / sampleRate));
  }
  return out;
}
