import { EFFECT_PARAMS } from '../effectParams.ts';
import { biquad, chain, composite, gain, hasStereoPanner } from '../graph.ts';
import { clamp } from '../../math.ts';
import { defineEffect } from './define.ts';

const DELAY_CAPACITY = 5;

/** Delay time in seconds: free-running, or `time` beats at `syncBpm` (half a beat when time is 0). */
export function delaySeconds(syncBpm: number, time: number): number {
  return syncBpm > 0 ? Math.min(DELAY_CAPACITY, (60 / syncBpm) * (time > 0 ? time : 0.5)) : time;
}

export const delay = defineEffect(EFFECT_PARAMS.delay, (audio, p) => {
  const seconds = delaySeconds(p.syncBpm, p.time);
  const input = gain(audio);
  const output = gain(audio);
  const wet = gain(audio, p.wet);
  input.connect(gain(audio, 1)).connect(output);
  wet.connect(output);
  const line = (delayTime: number) => new DelayNode(audio, { maxDelayTime: DELAY_CAPACITY, delayTime });
  if (p.pingPong >= 0.5 && hasStereoPanner(audio)) {
    const a = line(seconds);
    const b = line(seconds);
    const offset = line(seconds / 2);
    input.connect(a);
    chain(input, offset, b);
    chain(a, new StereoPannerNode(audio, { pan: -1 }), wet);
    chain(b, new StereoPannerNode(audio, { pan: 1 }), wet);
    chain(a, gain(audio, p.feedback), b);
    b.connect(a);
  } else {
    const d = line(seconds);
    chain(input, d, wet);
    chain(d, gain(audio, p.feedback), d);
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
  let last: DelayNode | null = null;
  for (let y = 1; y <= taps; y++) {
    last = new DelayNode(audio, { maxDelayTime: capacity, delayTime: clamp(p.time * y, 0, capacity) });
    chain(input, last, gain(audio, p.falloff ** (y - 1)), wet);
  }
  if (p.feedback > 0 && last) chain(last, biquad(audio, 'lowpass', p.damping), gain(audio, p.feedback), input);
  return composite(input, output);
});
