/**
 * `npm run bench -w web`: 60 s of stereo noise through every effect type in an OfflineAudioContext
 * in Debian's Chromium, printed as × realtime per type beside a plain gain node rendered in the
 * same run. Goal: every type at least 50 × realtime.
 */
import { runInChromium } from './inChromium.ts';
import type { BenchResult } from './effectsBench.ts';

const SECONDS = 60;
const GOAL = 50;

const results = await runInChromium<BenchResult[]>('effects.html', 'runEffectsBench', SECONDS);
const gains = results.filter((r) => r.type === 'gain').map((r) => SECONDS / r.seconds);
const baseline = Math.min(...gains);
console.log(`effect render: ${SECONDS} s of stereo noise at 48 kHz, OfflineAudioContext in Chromium`);
console.log(`plain gain node: ${gains.map((g) => `${g.toFixed(0)}×`).join(' / ')} realtime (first / last)`);
console.log(`${'type'.padEnd(22)}${'× realtime'.padStart(12)}${'vs gain'.padStart(10)}`);
let below = 0;
for (const { type, seconds } of results.filter((r) => r.type !== 'gain')) {
  const realtime = SECONDS / seconds;
  if (realtime < GOAL) below += 1;
  const mark = realtime < GOAL ? `  below ${GOAL}×` : '';
  console.log(
    `${type.padEnd(22)}${realtime.toFixed(1).padStart(12)}${(realtime / baseline).toFixed(3).padStart(10)}${mark}`,
  );
}
console.log(below === 0 ? `every type at least ${GOAL}× realtime` : `${below} type(s) below ${GOAL}× realtime`);
