// Runs in Chromium: pitch-shifts and stretches the same stereo music through Signalsmith Stretch
// offline, beside a plain resample (a buffer source at another playback rate), and reports the
// wall-clock seconds of each.
import { pcmFromAudioBuffer } from '../audio/clips/pcm';
import { stretchOffline, type StretchOptions } from '../audio/clips/stretch/signalsmith';
import { noiseBuffer, SAMPLE_RATE } from './noise';

export interface StretchBenchResult {
  name: string;
  seconds: number;
}

/** Stereo music of a kind: a chord that changes every half second over decaying noise hits. */
function musicBuffer(seconds: number): AudioBuffer {
  const buffer = noiseBuffer(seconds, 7, 0.2);
  const roots = [220, 246.94, 196, 174.61];
  for (let c = 0; c < 2; c++) {
    const data = buffer.getChannelData(c);
    for (let i = 0; i < data.length; i++) {
      const t = i / SAMPLE_RATE;
      const beat = t % 0.5;
      const root = roots[Math.floor(t / 2) % roots.length] as number;
      let tone = 0;
      for (const ratio of [1, 1.25, 1.5, 2]) tone += Math.sin(2 * Math.PI * root * ratio * t + c);
      data[i] = 0.12 * tone + (data[i] as number) * Math.exp(-beat * 30);
    }
  }
  return buffer;
}

async function resampleSeconds(input: AudioBuffer, rate: number): Promise<number> {
  const length = Math.round(input.length / rate);
  const audio = new OfflineAudioContext({ numberOfChannels: 2, length, sampleRate: SAMPLE_RATE });
  const source = new AudioBufferSourceNode(audio, { buffer: input, playbackRate: rate });
  source.connect(audio.destination);
  source.start();
  const started = performance.now();
  await audio.startRendering();
  return (performance.now() - started) / 1000;
}

async function stretchSeconds(input: AudioBuffer, options: StretchOptions): Promise<number> {
  const pcm = pcmFromAudioBuffer(input);
  const started = performance.now();
  await stretchOffline(pcm, options);
  return (performance.now() - started) / 1000;
}

async function runClipStretchBench(seconds: number): Promise<StretchBenchResult[]> {
  const input = musicBuffer(seconds);
  // Unmeasured warm-ups load the module and the wasm; the baseline runs first and last.
  await resampleSeconds(input, 1.25);
  await stretchSeconds(noiseBuffer(1), { semitones: 1 });
  const results: StretchBenchResult[] = [];
  results.push({ name: 'resample', seconds: await resampleSeconds(input, 1.25) });
  results.push({ name: 'pitch +3 semitones', seconds: await stretchSeconds(input, { semitones: 3 }) });
  results.push({ name: 'stretch 0.8× length', seconds: await stretchSeconds(input, { rate: 1 / 0.8 }) });
  results.push({ name: 'resample', seconds: await resampleSeconds(input, 1.25) });
  return results;
}

Object.assign(window, { runClipStretchBench });
