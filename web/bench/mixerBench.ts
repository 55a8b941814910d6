/**
 * `npm run bench -w web` (part): the loudness meter over 10 minutes of stereo, as × realtime, beside a
 * bare K-weighting pass over the same audio in the same run (the goal is ≥ 200× realtime); and the
 * cost of one drawn frame's meter arithmetic for 64 stereo strips, as a share of a 60 Hz frame.
 */
import { KWeightingFilter } from '../audio/loudness/kWeighting';
import { measureLoudness } from '../audio/loudness/loudnessMeter';
import { RESTING_METER, meterFill, stepMeter, type MeterState } from '../audio/mixer/meterBallistics';
import { noiseChannels, SAMPLE_RATE } from './noise';

const ROUNDS = 3;
const SECONDS = 600;
const STRIPS = 64;
const FRAMES = 6000;

function best(run: () => void): number {
  let fastest = Infinity;
  for (let round = 0; round < ROUNDS; round++) {
    const start = performance.now();
    run();
    fastest = Math.min(fastest, (performance.now() - start) / 1000);
  }
  return fastest;
}

// Noise whose level swells and falls over seconds, so gating and the true-peak skip see a programme.
const channels = noiseChannels(SECONDS, 7, 0.5);
for (const channel of channels) {
  for (let i = 0; i < channel.length; i++)
    channel[i] = (channel[i] ?? 0) * (0.55 + 0.45 * Math.sin((2 * Math.PI * i) / (7.3 * SAMPLE_RATE)));
}

const kWeighting = best(() => {
  for (const channel of channels) new KWeightingFilter(SAMPLE_RATE).sumOfSquares(channel, 0, channel.length);
});
let integrated = 0;
const loudness = best(() => {
  integrated = measureLoudness(channels, SAMPLE_RATE).integrated;
});
console.log(`loudness of ${SECONDS / 60} min stereo (reads ${integrated.toFixed(1)} LUFS):`);
console.log(`  measureLoudness     ${(SECONDS / loudness).toFixed(0)}× realtime`);
console.log(`  K-weighting alone   ${(SECONDS / kWeighting).toFixed(0)}× realtime (baseline)`);
console.log(`  full measurement costs ${(loudness / kWeighting).toFixed(2)}× the bare filter pass`);

const peaks = Float32Array.from({ length: STRIPS * 2 }, (_, i) => 0.05 + (i % 17) / 20);
let meters: MeterState[] = Array.from({ length: STRIPS * 2 }, () => RESTING_METER);
let fills = 0;
const meterSeconds = best(() => {
  for (let frame = 0; frame < FRAMES; frame++) {
    meters = meters.map((state, i) => stepMeter(state, (peaks[i] ?? 0) * ((frame % 30) / 30), 1 / 60));
    for (const state of meters) fills += meterFill(state.barDb) + meterFill(state.holdDb);
  }
});
const perFrameMs = (meterSeconds / FRAMES) * 1000;
console.log(`meter update for ${STRIPS} stereo strips (checksum ${fills.toFixed(0)}):`);
console.log(
  `  ${(perFrameMs * 1000).toFixed(1)} µs per frame = ${((perFrameMs / (1000 / 60)) * 100).toFixed(3)}% of a 60 Hz frame`,
);
