import { EFFECT_PARAMS, PROCESSOR_PARAMS } from '../effectParams.ts';
import { biquad, chain, composite, feedbackLoop, gain, workletNode, type EffectBuildContext } from '../graph.ts';
import { gatedConvolver, generateImpulse, impulseBuffer } from '../impulseNodes.ts';
import { normaliseReverbParams, type ReverbParams } from '../reverbParams.ts';
import { defineEffect, type BuildableInsert } from './define.ts';

type Named = Record<string, AudioParam>;

interface Engine {
  input: AudioNode;
  output: AudioNode;
  /** The engine's audio parameters by their reverb names (size, decay, …). */
  params: Named;
  worklet: boolean;
}

/** The reverb parameters the worklet takes as audio parameters: all but the character. */
const RANGED = Object.keys(PROCESSOR_PARAMS['reverb-processor']) as (keyof ReverbParams)[];

function reverbEngine(
  audio: BaseAudioContext,
  effectType: string,
  p: ReverbParams,
  context: EffectBuildContext,
): Engine {
  const values = Object.fromEntries(RANGED.map((name) => [name, p[name]]));
  const node = workletNode(audio, effectType, 'reverb-processor', values, {
    outputChannelCount: [2],
    channelCount: 2,
    channelCountMode: 'explicit',
    channelInterpretation: 'speakers',
    processorOptions: { type: p.type },
  });
  if (node) {
    const params: Named = {};
    for (const name of RANGED) params[name] = node.parameters.get(name)!;
    return { input: node, output: node, params, worklet: true };
  }
  // The convolver cannot freeze, modulate or diffuse; it keeps size, decay, character and the filters.
  const input = gain(audio);
  const params: Named = {};
  let tail: AudioNode = input;
  if (p.predelay > 0) {
    const predelay = new DelayNode(audio, { maxDelayTime: 0.5, delayTime: p.predelay });
    params.predelay = predelay.delayTime;
    tail = chain(tail, predelay);
  }
  const highCut = biquad(audio, 'lowpass', p.highCut);
  const lowCut = biquad(audio, 'highpass', p.lowCut);
  params.highCut = highCut.frequency;
  params.lowCut = lowCut.frequency;
  const convolver = generateImpulse(
    audio,
    { roomSize: p.size * 5, decay: p.decay, type: p.type },
    context.impulseCache,
  );
  const output = chain(tail, convolver, highCut, lowCut, gain(audio));
  return { input, output, params, worklet: false };
}

const capitalised = (name: string) => `rv${name[0]!.toUpperCase()}${name.slice(1)}`;

/** Puts audio parameters on a node under their rv… names, where in-place writes and automation find them. */
function attachNamed(node: AudioNode, params: Named): void {
  for (const [name, param] of Object.entries(params)) (node as unknown as Named)[capitalised(name)] = param;
}

/** The reverb wrapper: input → engine → wet → sum, input → dry → sum, named parameters on the input. */
function reverbWrapper(
  audio: BaseAudioContext,
  insert: BuildableInsert,
  context: EffectBuildContext,
  mix: { wet: number; dry: number },
  overrides: Partial<ReverbParams> = {},
): AudioNode {
  const p = normaliseReverbParams(insert.parameters, overrides);
  const engine = reverbEngine(audio, insert.type, p, context);
  const input = gain(audio);
  const wet = gain(audio, mix.wet);
  const dry = gain(audio, mix.dry);
  const sum = gain(audio);
  input.connect(engine.input);
  engine.output.connect(wet).connect(sum);
  input.connect(dry).connect(sum);
  attachNamed(input, { ...engine.params, wet: wet.gain, dry: dry.gain });
  return composite(input, sum);
}

export const reverb = defineEffect(EFFECT_PARAMS.reverb, (audio, mix, insert, context) =>
  reverbWrapper(audio, insert, context, mix),
);

export const convolutionReverb = defineEffect(EFFECT_PARAMS['convolution-reverb'], (audio, mix, insert, context) =>
  reverbWrapper(audio, insert, context, mix, { type: 1, size: 0.8, decay: 3.5, diffusion: 0.85, early: 0.45 }),
);

/** input → dry (1 − mix) → output and input → `wetPath` → wet (mix) → output. */
function wetDry(
  audio: BaseAudioContext,
  mix: number,
  wetIn: AudioNode,
  wetOut: AudioNode,
): { input: GainNode; output: GainNode } {
  const input = gain(audio);
  const output = gain(audio);
  input.connect(wetIn);
  wetOut.connect(gain(audio, mix)).connect(output);
  input.connect(gain(audio, 1 - mix)).connect(output);
  return { input, output };
}

export const gatedReverb = defineEffect(EFFECT_PARAMS['gated-reverb'], (audio, p, _insert, context) => {
  const impulse = impulseBuffer(audio, { roomSize: p.size, decay: p.decay, type: 2 }, context.impulseCache);
  const convolver = gatedConvolver(audio, impulse, p.hold);
  const { input, output } = wetDry(audio, p.mix, convolver, convolver);
  return composite(input, output);
});

export const shimmerReverb = defineEffect(EFFECT_PARAMS['shimmer-reverb'], (audio, p, insert, context) => {
  const stored = insert.parameters ?? {};
  const reverbParams = normaliseReverbParams(
    { ...stored, roomSize: typeof stored.size === 'number' ? stored.size : 3 },
    { type: 1, decay: 2.5, diffusion: 0.85, modDepth: 0.4 },
  );
  const engine = reverbEngine(audio, insert.type, reverbParams, context);
  if (p.shimmer > 0) {
    const shifter = workletNode(audio, insert.type, 'pitch-shift-processor', { semitones: 12 });
    // The octave-up feedback has no delay of its own; the loop's DelayNode, which Web Audio requires
    // in every cycle (a cycle without one is muted, silencing the whole reverb), adds the least it can.
    if (shifter)
      feedbackLoop(
        audio,
        engine.output,
        engine.input,
        0,
        biquad(audio, 'highpass', 400),
        shifter,
        gain(audio, p.shimmer),
      );
  }
  const { input, output } = wetDry(audio, p.mix, engine.input, engine.output);
  if (engine.worklet) attachNamed(input, { decay: engine.params.decay!, size: engine.params.size! });
  return composite(input, output);
});
