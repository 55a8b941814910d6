// Stand-ins for the audio-worklet global scope so processors can run under Node in unit tests.
// Import this module before any processor module.

type ProcessorCtor = new (options?: AudioWorkletNodeOptions) => AudioWorkletProcessor;
type Processor = AudioWorkletProcessor;

const scope = globalThis as unknown as Record<string, unknown>;
scope.sampleRate = 48_000;
scope.currentTime = 0;
scope.AudioWorkletProcessor = class {
  readonly port = new MessageChannel().port1;
};
export const registeredProcessors = new Map<string, ProcessorCtor>();
scope.registerProcessor = (name: string, ctor: ProcessorCtor) => registeredProcessors.set(name, ctor);

export function setSampleRate(rate: number): void {
  scope.sampleRate = rate;
}

export type Params = Record<string, number | ((frame: number) => number)>;

/**
 * Feeds whole signals through a processor block by block, as the audio thread would, and returns
 * the output channels. A parameter given as a function is evaluated once per block, at its first frame.
 */
export function runProcessor(
  processor: Processor,
  input: Float32Array[],
  options: { outputChannels?: number; params?: Params; block?: number } = {},
): Float32Array[] {
  const block = options.block ?? 128;
  const frames = input[0]?.length ?? 0;
  const outputChannels = options.outputChannels ?? input.length;
  const output = Array.from({ length: outputChannels }, () => new Float32Array(frames));
  for (let start = 0; start < frames; start += block) {
    const length = Math.min(block, frames - start);
    const inputs = [input.map((channel) => channel.slice(start, start + length))];
    const outputs = [output.map(() => new Float32Array(length))];
    const parameters: Record<string, Float32Array> = {};
    for (const [name, value] of Object.entries(options.params ?? {})) {
      parameters[name] = Float32Array.of(typeof value === 'function' ? value(start) : value);
    }
    processor.process(inputs, outputs, parameters);
    outputs[0]!.forEach((channel, c) => output[c]!.set(channel, start));
  }
  return output;
}

/** Deterministic white noise in −amplitude..amplitude. */
export function noise(frames: number, amplitude = 0.5, seed = 1): Float32Array {
  let state = seed >>> 0 || 1;
  const out = new Float32Array(frames);
  for (let i = 0; i < frames; i++) {
    state ^= state << 13;
    state ^= state >>> 17;
    state ^= state << 5;
    out[i] = ((state >>> 0) / 0xffffffff) * 2 * amplitude - amplitude;
  }
  return out;
}

export function sine(frames: number, frequency: number, rate: number, amplitude = 0.5): Float32Array {
  return Float32Array.from({ length: frames }, (_, i) => amplitude * Math.sin((2 * Math.PI * frequency * i) / rate));
}

export function rms(signal: Float32Array, from = 0, to = signal.length): number {
  let sum = 0;
  for (let i = from; i < to; i++) sum += signal[i]! ** 2;
  return Math.sqrt(sum / Math.max(1, to - from));
}

/** Magnitude of one frequency in a signal (a single-bin DFT). */
export function toneLevel(signal: Float32Array, frequency: number, rate: number, from = 0): number {
  let re = 0;
  let im = 0;
  for (let i = from; i < signal.length; i++) {
    re += signal[i]! * Math.cos((2 * Math.PI * frequency * i) / rate);
    im -= signal[i]! * Math.sin((2 * Math.PI * frequency * i) / rate);
  }
  return (2 * Math.hypot(re, im)) / (signal.length - from);
}
