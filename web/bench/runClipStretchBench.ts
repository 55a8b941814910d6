/**
 * `npm run bench -w web`: 60 s of stereo music pitch-shifted by +3 semitones and stretched to 0.8×
 * its length through Signalsmith Stretch in Debian's Chromium, printed as × realtime beside a plain
 * resample of the same audio in the same run. Goal: at least 10 × realtime.
 */
import type { StretchBenchResult } from './clipStretchBench.ts';
import { runInChromium } from './inChromium.ts';

const SECONDS = 60;
const GOAL = 10;

const results = await runInChromium<StretchBenchResult[]>('clipStretch.html', 'runClipStretchBench', SECONDS);
const baselines = results.filter((r) => r.name === 'resample').map((r) => SECONDS / r.seconds);
const baseline = Math.min(...baselines);
console.log(`clip pitch and stretch: ${SECONDS} s of stereo music at 48 kHz, Signalsmith Stretch offline in Chromium`);
console.log(`plain resample: ${baselines.map((b) => `${b.toFixed(0)}×`).join(' / ')} realtime (first / last)`);
console.log(`${'operation'.padEnd(22)}${'× realtime'.padStart(12)}${'vs resample'.padStart(13)}`);
let below = 0;
for (const { name, seconds } of results.filter((r) => r.name !== 'resample')) {
  const realtime = SECONDS / seconds;
  if (realtime < GOAL) below += 1;
  const mark = realtime < GOAL ? `  below ${GOAL}×` : '';
  console.log(
    `${name.padEnd(22)}${realtime.toFixed(1).padStart(12)}${(realtime / baseline).toFixed(3).padStart(13)}${mark}`,
  );
}
console.log(below === 0 ? `both at least ${GOAL}× realtime` : `${below} operation(s) below ${GOAL}× realtime`);
