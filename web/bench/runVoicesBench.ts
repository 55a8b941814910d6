/**
 * `npm run bench -w web` (third part): in Debian's Chromium, 32 bars of a four-note chord rendered
 * offline through the "piano" and "pad" voices, × realtime, against the same notes as plain
 * oscillators in the same run.
 */
import { runInChromium } from './inChromium.ts';
import type { VoicesBenchResult } from './voicesBench.ts';

const result = await runInChromium<VoicesBenchResult>('voices.html', 'runVoicesBench', null);
const realtime = (voice: string) => result.seconds / (result.renderSeconds[voice] ?? Number.NaN);
console.log('instrument voices, Chromium');
console.log(
  `${result.notes} notes over ${result.seconds} s rendered offline: plain oscillators ${realtime('oscillator').toFixed(0)}× realtime`,
);
for (const voice of ['piano', 'pad']) {
  console.log(
    `${voice}: ${realtime(voice).toFixed(0)}× realtime (${(realtime(voice) / realtime('oscillator')).toFixed(3)} of the oscillators' speed)`,
  );
}
