/**
 * `npm run bench -w web` (second part): in Debian's Chromium, the cost of rebuilding a 10-insert
 * live chain against moving one of its parameters in place, and a 32-track project rendered offline
 * with 4 inserts on every track against the same project without inserts, each pair measured in
 * the same run and printed as a ratio.
 */
import { runInChromium } from './inChromium.ts';
import type { ChainsBenchResult } from './chainsBench.ts';

const SECONDS = 20;

const result = await runInChromium<ChainsBenchResult>('chains.html', 'runChainsBench', SECONDS);
const realtime = (seconds: number) => result.seconds / seconds;
console.log('insert chains, Chromium');
console.log(
  `rebuild of a 10-insert chain: ${result.rebuildMs.toFixed(2)} ms; parameter ramp: ${result.rampMs.toFixed(3)} ms; ` +
    `a rebuild costs ${(result.rebuildMs / result.rampMs).toFixed(0)} ramps`,
);
console.log(
  `${result.tracks} tracks × ${result.seconds} s rendered offline: ` +
    `without inserts ${realtime(result.withoutInsertsSeconds).toFixed(1)}× realtime, ` +
    `with ${result.insertsPerTrack} inserts each ${realtime(result.withInsertsSeconds).toFixed(1)}× realtime ` +
    `(${(result.withoutInsertsSeconds / result.withInsertsSeconds).toFixed(3)} of the speed without)`,
);
