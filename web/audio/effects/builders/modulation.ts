import { EFFECT_PARAMS } from '../effectParams.ts';
import { biquad, chain, composite, feedbackLoop, gain, hasStereoPanner, lfo, workletNode } from '../graph.ts';
import { defineEffect } from './define.ts';
import { clamp } from '../../math.ts';

/** input gain → inner → wet (w) → output and input gain → dry (1 − w) → output. */
function wetDryMixer(audio: BaseAudioContext, w: number, innerIn: AudioNode, innerOut: AudioNode): AudioNode {
  const input = gain(audio);
  const output = gain(audio);
  input.connect(innerIn);
  chain(innerOut, gain(audio, w), output);
  chain(input, gain(audio, 1 - w), output);
  return composite(input, output);
}

/**
 * A modulated short delay. With feedback the delayed voice feeds itself through a second line, moved
 * by the same LFO, so every repeat comes round after the modulated delay.
 */
const modulatedDelay = (params: typeof EFFECT_PARAMS.chorus | typeof EFFECT_PARAMS.flanger) =>
  defineEffect(params, (audio, p, _insert, context) => {
    const line = new DelayNode(audio, { maxDelayTime: 0.02, delayTime: p.delay });
    if (p.feedback <= 0) {
      lfo(audio, context, p.rate, p.depth, line.delayTime);
      return wetDryMixer(audio, p.wet, line, line);
    }
    const voice = chain(line, gain(audio));
    const loop = feedbackLoop(audio, voice, voice, p.delay, gain(audio, p.feedback));
    lfo(audio, context, p.rate, p.depth, [line.delayTime, loop.delayTime]);
    return wetDryMixer(audio, p.wet, line, voice);
  });

export const chorus = modulatedDelay(EFFECT_PARAMS.chorus);
export const flanger = modulatedDelay(EFFECT_PARAMS.flanger);

export const phaser = defineEffect(EFFECT_PARAMS.phaser, (audio, p, _insert, context) => {
  const stages = clamp(Math.round(p.stages / 2) * 2, 2, 12);
  const entry = gain(audio);
  const filters = Array.from({ length: stages }, (_, g) => {
    const node = biquad(audio, 'allpass', 250 * 1.55 ** g, { Q: 0.7 });
    lfo(audio, context, p.rate, 900 * p.depth, node.frequency);
    return node;
  });
  const last = chain(entry, ...filters);
  // The feedback has no delay of its own; the loop's DelayNode, which Web Audio requires in every
  // cycle, makes it the shortest a cycle allows.
  if (p.feedback > 0) feedbackLoop(audio, last, entry, 0, gain(audio, p.feedback));
  return wetDryMixer(audio, p.wet, entry, last);
});

/** A gain swinging between 1 and 1 − depth. */
function amplitudeLfo(
  audio: BaseAudioContext,
  context: Parameters<typeof lfo>[1],
  depth: number,
  rate: number,
  type: OscillatorType,
): GainNode {
  const node = gain(audio, 1 - depth / 2);
  lfo(audio, context, rate, depth / 2, node.gain, type);
  return node;
}

export const tremolo = defineEffect(EFFECT_PARAMS.tremolo, (audio, p, _insert, context) =>
  amplitudeLfo(audio, context, p.depth, p.rate, p.shape >= 1 ? 'square' : 'sine'),
);

export const tranceGate = defineEffect(EFFECT_PARAMS['trance-gate'], (audio, p, _insert, context) =>
  amplitudeLfo(audio, context, p.depth, p.rate, 'square'),
);

export const autoPan = defineEffect(EFFECT_PARAMS['auto-pan'], (audio, p, _insert, context) => {
  if (!hasStereoPanner(audio)) return gain(audio);
  const panner = new StereoPannerNode(audio, { pan: 0 });
  lfo(audio, context, p.rate, p.depth, panner.pan, p.shape >= 1 ? 'triangle' : 'sine');
  return panner;
});

export const ringMod = defineEffect(EFFECT_PARAMS['ring-mod'], (audio, p, _insert, context) => {
  // The carrier is the whole gain: the signal is multiplied by the sine.
  const modulator = gain(audio, 0);
  lfo(audio, context, p.frequency, 1, modulator.gain);
  return wetDryMixer(audio, p.mix, modulator, modulator);
});

export const vibrato = defineEffect(EFFECT_PARAMS.vibrato, (audio, p, _insert, context) => {
  const line = new DelayNode(audio, { maxDelayTime: 0.02, delayTime: 0.005 });
  lfo(audio, context, p.rate, p.depth, line.delayTime);
  return line;
});

export const doubler = defineEffect(EFFECT_PARAMS.doubler, (audio, p, _insert, context) => {
  const input = gain(audio);
  const output = gain(audio);
  input.connect(output);
  const voices = [
    { delay: p.delay, pan: -p.spread, rate: 0.2 },
    { delay: 1.45 * p.delay, pan: p.spread, rate: 0.33 },
  ];
  for (const voice of voices) {
    const line = new DelayNode(audio, { maxDelayTime: 0.12, delayTime: voice.delay });
    lfo(audio, context, voice.rate, 0.0012, line.delayTime);
    const tail = chain(input, line, gain(audio, p.amount));
    if (hasStereoPanner(audio)) chain(tail, new StereoPannerNode(audio, { pan: voice.pan }), output);
    else tail.connect(output);
  }
  return composite(input, output);
});

export const tapeWobble = defineEffect(EFFECT_PARAMS['tape-wobble'], (audio, p, _insert, context) => {
  const line = new DelayNode(audio, { maxDelayTime: 0.05, delayTime: 0.01 });
  lfo(audio, context, p.wowRate, p.wow, line.delayTime);
  lfo(audio, context, p.flutterRate, p.flutter, line.delayTime);
  return composite(line, chain(line, biquad(audio, 'lowpass', p.tone)));
});

export const frequencyShifter = defineEffect(
  EFFECT_PARAMS['frequency-shifter'],
  (audio, p, insert) => workletNode(audio, insert.type, 'freq-shift-processor', p) ?? gain(audio),
);

export const beatRepeat = defineEffect(
  EFFECT_PARAMS['beat-repeat'],
  (audio, p, insert) => workletNode(audio, insert.type, 'beat-repeat-processor', p) ?? gain(audio),
);
