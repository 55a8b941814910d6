import { EFFECT_PARAMS } from '../effectParams.ts';
import { biquad, chain, composite, feedbackLoop, gain, hasStereoPanner } from '../graph.ts';
import { clamp } from '../../math.ts';
import { defineEffect } from './define.ts';

const DELAY_CAPACITY = 5;

/** Delay time in seconds: free-running, or `time` beats at `syncBpm` (half a beat when time is 0). */
export function delaySeconds(syncBpm: number, time: number): number {
  return syncBpm > 0 ? Math.min(DELAY_CAPACITY, (60 / syncBpm) * (time > 0 ? time : 0.5)) : time;
}

/**
 * Input → wet echoes → output beside a dry path at unity. Plain: the echoes repeat every D. Ping-pong
 * (the left line fed by the input and the right line, the right line by the input D/2 late and the
 * left line through the feedback) unrolled into one loop: left = x at D and 2.5 D, repeating every
 * 2 D; right = x at 1.5 D plus the left side D later through the feedback.
 */
export const delay = defineEffect(EFFECT_PARAMS.delay, (audio, p) => {
  const seconds = delaySeconds(p.syncBpm, p.time);
  const input = gain(audio);
  const output = gain(audio);
  const wet = gain(audio, p.wet);
  input.connect(gain(audio, 1)).connect(output);
  wet.connect(output);
  const line = (delayTime: number) =>
    new DelayNode(audio, { maxDelayTime: Math.max(delayTime, DELAY_CAPACITY), delayTime });
  if (p.pingPong >= 0.5 && hasStereoPanner(audio)) {
    const left = gain(audio);
    const right = gain(audio);
    chain(input, line(seconds), left);
    chain(input, line(2.5 * seconds), left);
    feedbackLoop(audio, left, left, 2 * seconds, gain(audio, p.feedback));
    chain(input, line(1.5 * seconds), right);
    chain(left, gain(audio, p.feedback), line(seconds), right);
    chain(left, new StereoPannerNode(audio, { pan: -1 }), wet);
    chain(right, new StereoPannerNode(audio, { pan: 1 }), wet);
  } else {
    const echoes = chain(input, line(seconds), gain(audio));
    feedbackLoop(audio, echoes, echoes, seconds, gain(audio, p.feedback));
    echoes.connect(wet);
  }
  return composite(input, output);
});

export const multitapDelay = defineEffect(EFFECT_PARAMS['multitap-delay'], (audio, p) => {
  const taps = Math.round(p.taps);
  const capacity = Math.min(p.time * taps + 0.01, 8);
  const input = gain(audio);
  const output = gain(audio);
  const wet = gain(audio, p.mix);
  wet.connect(output);
  input.connect(gain(audio, 1 - p.mix)).connect(output);
  for (let y = 1; y <= taps; y++) {
    const tap = new DelayNode(audio, { maxDelayTime: capacity, delayTime: clamp(p.time * y, 0, capacity) });
    chain(input, tap, gain(audio, p.falloff ** (y - 1)), wet);
  }
  // The last tap, damped, feeds the input again.
  if (p.feedback > 0) {
    const lastTap = clamp(p.time * taps, 0, capacity);
    feedbackLoop(audio, input, input, lastTap, biquad(audio, 'lowpass', p.damping), gain(audio, p.feedback));
  }
  return composite(input, output);
});
