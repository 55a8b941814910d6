import { connectedBuses, describeParameters, valueAt, type ParameterMap } from './processorKit.ts';
import { PROCESSOR_PARAMS } from '../effects/effectParams.ts';

const P = PROCESSOR_PARAMS['beat-repeat-processor'];

/**
 * Beat repeat: always records the last two seconds; while active it loops a snapshot of the last
 * sliceMs. Until enough audio has been recorded for the first slice, the input passes through.
 */
export class BeatRepeatProcessor extends AudioWorkletProcessor {
  static get parameterDescriptors(): AudioParamDescriptor[] {
    return describeParameters(P, ['mix']);
  }

  private readonly capacity = Math.ceil(2 * sampleRate);
  private readonly rings: Float32Array[] = [];
  private readonly slices: Float32Array[] = [];
  private writeIndex = 0;
  private filled = 0;
  private slicePosition = 0;
  private sliceLength = 0;
  private wasActive = false;
  private capturePending = false;

  process(inputs: Float32Array[][], outputs: Float32Array[][], parameters: ParameterMap): boolean {
    const buses = connectedBuses(inputs, outputs);
    if (!buses) return true;
    const { input, output, channels } = buses;
    for (let c = 0; c < channels; c++) {
      this.rings[c] ??= new Float32Array(this.capacity);
      this.slices[c] ??= new Float32Array(this.capacity);
    }
    const active = valueAt(parameters.active, 0, P.active) >= 0.5;
    const wanted = Math.max(
      1,
      Math.min(this.capacity, Math.floor((valueAt(parameters.sliceMs, 0, P.sliceMs) / 1000) * sampleRate)),
    );
    if (active && (!this.wasActive || wanted !== this.sliceLength)) this.capturePending = true;
    this.wasActive = active;

    const frames = output[0]?.length ?? 0;
    for (let i = 0; i < frames; i++) {
      for (let c = 0; c < channels; c++) this.rings[c]![this.writeIndex] = input[c]![i]!;
      this.writeIndex = this.writeIndex + 1 === this.capacity ? 0 : this.writeIndex + 1;
      if (this.filled < this.capacity) this.filled += 1;
      if (active && this.capturePending && this.filled >= wanted) this.capture(channels, wanted);
      if (active && this.sliceLength > 0) {
        const mix = valueAt(parameters.mix, i, P.mix);
        for (let c = 0; c < channels; c++) {
          output[c]![i] = input[c]![i]! * (1 - mix) + this.slices[c]![this.slicePosition]! * mix;
        }
        this.slicePosition = this.slicePosition + 1 === this.sliceLength ? 0 : this.slicePosition + 1;
      } else {
        for (let c = 0; c < channels; c++) output[c]![i] = input[c]![i]!;
      }
    }
    return true;
  }

  /** Copies the last `length` recorded frames of every channel into the slice snapshot. */
  private capture(channels: number, length: number): void {
    const start = (this.writeIndex - length + this.capacity) % this.capacity;
    for (let c = 0; c < channels; c++) {
      const ring = this.rings[c]!;
      const slice = this.slices[c]!;
      const firstPart = Math.min(length, this.capacity - start);
      slice.set(ring.subarray(start, start + firstPart), 0);
      if (firstPart < length) slice.set(ring.subarray(0, length - firstPart), firstPart);
    }
    this.sliceLength = length;
    this.slicePosition = 0;
    this.capturePending = false;
  }
}

registerProcessor('beat-repeat-processor', BeatRepeatProcessor);
