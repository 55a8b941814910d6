/**
 * The local music generator: a 60 s song (composed, played, mixed, mastered, encoded) timed
 * against 60 s of one plain oscillator through the same mixdown, master and encoding, in turn in
 * the same run. Printed as × realtime for both (the song's goal is 20× or more) and their ratio.
 */
import { master } from '../src/generator/mix/master.js';
import { mixdown } from '../src/generator/mix/mixdown.js';
import { renderAudio } from '../src/generator/render.js';
import { readGenerationRequest } from '../src/generator/request.js';
import { SAMPLE_RATE } from '../src/generator/synth/voices.js';
import { encodeWav } from '../src/generator/wav.js';
import { percentiles, timeInTurn } from './measure.js';

const SECONDS = 60;
const ROUNDS = 3;

function plainOscillator(): Uint8Array {
  const frames = SECONDS * SAMPLE_RATE;
  const tone = new Float32Array(frames);
  for (let i = 0; i < frames; i++) tone[i] = 0.5 * Math.sin((2 * Math.PI * 220 * i) / SAMPLE_RATE);
  const channels = mixdown({ lead: tone }, frames, 0.3);
  master(channels, SAMPLE_RATE);
  return encodeWav(channels, SAMPLE_RATE);
}

export async function benchGenerator(): Promise<void> {
  const checked = readGenerationRequest({
    prompt: 'driving synthwave with a sung hook',
    genre: 'Synthwave',
    mood: 'Energetic',
    bpm: 112,
    key: 'A minor',
    duration: SECONDS,
    lyrics: 'Neon rivers in the night\nWe keep running to the light\nHold on, hold on\nNever let it go',
    seed: 7,
  });
  if (!checked.ok) throw new Error(checked.error);
  // CPU time of the song as well: on a machine shared with other work it shows what the wall clock hides.
  let songCpuMs = 0;
  const song = () => {
    const before = process.cpuUsage().user;
    renderAudio(checked.request);
    songCpuMs += (process.cpuUsage().user - before) / 1000;
    return Promise.resolve();
  };
  const oscillator = () => Promise.resolve(plainOscillator());
  const [songMs, oscillatorMs] = await timeInTurn(ROUNDS, [song, oscillator]);
  const songP50 = percentiles(songMs!).p50;
  const oscillatorP50 = percentiles(oscillatorMs!).p50;
  const realtime = (ms: number) => ((SECONDS * 1000) / ms).toFixed(1);
  console.log('Local generator, 60 s of stereo audio at 44.1 kHz');
  console.log(
    `song ${songP50.toFixed(0)} ms (×${realtime(songP50)} realtime, goal ×20; CPU ×${realtime(songCpuMs / ROUNDS)})   ` +
      `plain oscillator, same mixdown ${oscillatorP50.toFixed(0)} ms (×${realtime(oscillatorP50)} realtime)   ` +
      `song / oscillator ×${(songP50 / oscillatorP50).toFixed(1)}`,
  );
}
