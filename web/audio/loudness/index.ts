export { LoudnessMeter, measureLoudness, loudnessOf, channelWeights } from './loudnessMeter.ts';
export type { LoudnessReadout, LoudnessMeasurement } from './loudnessMeter.ts';
export { KWeightingFilter } from './kWeighting.ts';
export { TruePeakFollower } from './truePeak.ts';
