// Thin wiring helpers shared by the builders.
import type { PROCESSOR_PARAMS, ProcessorName } from './effectParams.ts';

/** What a builder may keep for its owner: started LFOs and generated impulses. */
export interface EffectBuildContext {
  impulseCache: Map<string, AudioBuffer>;
  chorusLFOs: OscillatorNode[];
}

export function createEffectBuildContext(): EffectBuildContext {
  return { impulseCache: new Map(), chorusLFOs: [] };
}

/**
 * Presents a multi-node effect as one node: the input node is returned with `connect` redirected to
 * the output node, and `disconnect` (after an optional clean-up) disconnecting both.
 */
export function composite(input: AudioNode, output: AudioNode, cleanup?: () => void): AudioNode {
  if (input === output && !cleanup) return input;
  const connectOutput = output.connect.bind(output) as (...args: unknown[]) => unknown;
  const disconnectInput = input.disconnect.bind(input) as (...args: unknown[]) => void;
  const disconnectOutput = output.disconnect.bind(output) as (...args: unknown[]) => void;
  input.connect = ((...args: unknown[]) => connectOutput(...args)) as AudioNode['connect'];
  input.disconnect = ((...args: unknown[]) => {
    cleanup?.();
    if (input !== output) disconnectInput();
    disconnectOutput(...args);
  }) as AudioNode['disconnect'];
  return input;
}

/** Connects nodes in series and returns the last. */
export function chain(...nodes: AudioNode[]): AudioNode {
  for (let i = 1; i < nodes.length; i++) nodes[i - 1]!.connect(nodes[i]!);
  return nodes[nodes.length - 1]!;
}

export function gain(audio: BaseAudioContext, value = 1): GainNode {
  return new GainNode(audio, { gain: value });
}

/**
 * Starts an oscillator driving every target through one depth gain, and hands it to the build context.
 */
export function lfo(
  audio: BaseAudioContext,
  context: EffectBuildContext,
  frequency: number,
  depth: number,
  targets: AudioParam | readonly AudioParam[],
  type: OscillatorType = 'sine',
): OscillatorNode {
  const oscillator =
    type === 'square'
      ? new OscillatorNode(audio, { frequency, periodicWave: squareWave(audio) })
      : new OscillatorNode(audio, { type, frequency });
  const depthGain = oscillator.connect(gain(audio, depth));
  for (const target of [targets].flat()) depthGain.connect(target);
  oscillator.start();
  context.chorusLFOs.push(oscillator);
  return oscillator;
}

/** Frames in one render quantum, the block Web Audio processes at a time. */
const RENDER_QUANTUM_FRAMES = 128;

/**
 * Closes a feedback loop from `from` through `inLoop` and a DelayNode into `to`, so that what leaves
 * `from` arrives back `seconds` later. A cycle comes round one render quantum later than its
 * DelayNode's time (Chromium and WebKit both break a cycle by reading it one block behind), so the
 * DelayNode waits one quantum less. A loop shorter than one quantum comes round after one quantum, the shortest a cycle
 * allows. Returns the DelayNode, whose delay time a modulator may move about the loop's.
 */
export function feedbackLoop(
  audio: BaseAudioContext,
  from: AudioNode,
  to: AudioNode,
  seconds: number,
  ...inLoop: AudioNode[]
): DelayNode {
  const delayTime = Math.max(0, seconds - RENDER_QUANTUM_FRAMES / audio.sampleRate);
  // At least a second of capacity: room for a modulator's swing.
  const line = new DelayNode(audio, { maxDelayTime: Math.max(delayTime, 1), delayTime });
  chain(from, ...inLoop, line).connect(to);
  return line;
}

/**
 * A square wave whose plateaus sit at ±1. The built-in "square" is normalised so that its band-limited
 * overshoot peaks at 1, which leaves its plateaus near ±0.92: a gate driven by it never quite closes.
 */
function squareWave(audio: BaseAudioContext): PeriodicWave {
  const harmonics = 256;
  const real = new Float32Array(harmonics);
  const imag = new Float32Array(harmonics);
  for (let n = 1; n < harmonics; n += 2) imag[n] = 4 / (Math.PI * n);
  return audio.createPeriodicWave(real, imag, { disableNormalization: true });
}

/**
 * The audio parameters a processor of the table declares, so that a misspelt name (which the node
 * would silently ignore) does not compile; a processor outside the table takes any names.
 */
type ProcessorValues<P extends string> = P extends ProcessorName
  ? { [K in keyof (typeof PROCESSOR_PARAMS)[P]]?: number }
  : Record<string, number>;

/**
 * An AudioWorkletNode for a processor, with its parameters set; null (and a warning naming the
 * effect and the processor) when the processor cannot be created, so the caller takes its fallback.
 */
export function workletNode<P extends string>(
  audio: BaseAudioContext,
  effectType: string,
  processor: P,
  parameters: ProcessorValues<P>,
  options: AudioWorkletNodeOptions = {},
): AudioWorkletNode | null {
  try {
    const node = new AudioWorkletNode(audio, processor, { numberOfInputs: 1, numberOfOutputs: 1, ...options });
    for (const [name, value] of Object.entries(parameters as Record<string, number>)) {
      const param = node.parameters.get(name);
      if (param) param.value = value;
    }
    return node;
  } catch (error) {
    console.warn(`${effectType}: worklet processor "${processor}" unavailable, using its fallback graph`, error);
    return null;
  }
}

export function hasStereoPanner(audio: BaseAudioContext): boolean {
  return typeof audio.createStereoPanner === 'function';
}

export function hasChannelRouting(audio: BaseAudioContext): boolean {
  return typeof audio.createChannelSplitter === 'function' && typeof audio.createChannelMerger === 'function';
}

/**
 * Left and right of `source` on the two outputs of a splitter. A splitter takes its input as discrete
 * channels, so a mono source would come out as [x, 0]; an explicit 2-channel "speakers" gain in front
 * up-mixes it to [x, x] first.
 */
export function splitStereo(audio: BaseAudioContext, source: AudioNode): ChannelSplitterNode {
  const stereo = new GainNode(audio, {
    channelCount: 2,
    channelCountMode: 'explicit',
    channelInterpretation: 'speakers',
  });
  const splitter = new ChannelSplitterNode(audio, { numberOfOutputs: 2 });
  source.connect(stereo).connect(splitter);
  return splitter;
}

/** A BiquadFilterNode; `Q` for low- and high-pass types is in decibels (see crossover.ts). */
export function biquad(
  audio: BaseAudioContext,
  type: BiquadFilterType,
  frequency: number,
  options: Partial<BiquadFilterOptions> = {},
): BiquadFilterNode {
  return new BiquadFilterNode(audio, { type, frequency, ...options });
}

export function compressor(audio: BaseAudioContext, options: DynamicsCompressorOptions): DynamicsCompressorNode {
  return new DynamicsCompressorNode(audio, options);
}
