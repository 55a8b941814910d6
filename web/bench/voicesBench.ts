// Runs in Chromium: 32 bars of a four-note chord rendered offline through built-in voices, against
// the same notes as plain oscillators.
import { clipNoteEvents, type ClipNote } from '../audio/voices/clipNotes';
import { noteFrequency } from '../audio/voices/voiceNote';
import { renderMidiClipOffline } from '../audio/voices/renderMidiClip';
import { SAMPLE_RATE } from './noise';

export interface VoicesBenchResult {
  seconds: number;
  notes: number;
  /** Render seconds by voice name, and "oscillator" for the plain one. */
  renderSeconds: Record<string, number>;
}

const BARS = 32;
const SECONDS_PER_BEAT = 0.5;
const CHORD = [60, 64, 67, 71];
const NOTES: ClipNote[] = Array.from({ length: BARS }, (_, bar) =>
  CHORD.map((pitch) => ({ pitch, startTime: bar * 4, duration: 3.5, velocity: 100 })),
).flat();
const TIMING = { clipStartTime: 0, clipDuration: BARS * 4 * SECONDS_PER_BEAT, secondsPerBeat: SECONDS_PER_BEAT };
/** The baseline renders the clip and the same tail as the voices' renders. */
const RENDER_SECONDS = TIMING.clipDuration + 4;

async function timeRender(schedule: (audio: OfflineAudioContext) => void): Promise<number> {
  const audio = new OfflineAudioContext({
    numberOfChannels: 2,
    length: RENDER_SECONDS * SAMPLE_RATE,
    sampleRate: SAMPLE_RATE,
  });
  schedule(audio);
  const started = performance.now();
  await audio.startRendering();
  return (performance.now() - started) / 1000;
}

async function timeVoice(voice: string): Promise<number> {
  const started = performance.now();
  await renderMidiClipOffline(NOTES, voice, TIMING);
  return (performance.now() - started) / 1000;
}

/** The baseline: each note a sine with a plain on/off gain. */
function throughOscillators(audio: OfflineAudioContext): void {
  for (const event of clipNoteEvents(NOTES, { ...TIMING, startTime: 0, audioAnchor: 0 })) {
    const oscillator = new OscillatorNode(audio, { frequency: noteFrequency(event.pitch) });
    const gain = new GainNode(audio, { gain: event.gain * 0.2 });
    oscillator.connect(gain).connect(audio.destination);
    oscillator.start(event.at);
    oscillator.stop(event.at + event.duration);
  }
}

async function runVoicesBench(): Promise<VoicesBenchResult> {
  await timeRender(throughOscillators); // warm-up, unmeasured
  const renderSeconds: Record<string, number> = { oscillator: await timeRender(throughOscillators) };
  for (const voice of ['piano', 'pad']) renderSeconds[voice] = await timeVoice(voice);
  return { seconds: TIMING.clipDuration, notes: NOTES.length, renderSeconds };
}

(window as unknown as { runVoicesBench: typeof runVoicesBench }).runVoicesBench = runVoicesBench;
