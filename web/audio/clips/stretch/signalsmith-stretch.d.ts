// The parts of the signalsmith-stretch module the offline stretch uses (the package ships no types).
declare module 'signalsmith-stretch' {
  export interface StretchSchedule {
    output?: number;
    active?: boolean;
    input?: number;
    rate?: number;
    semitones?: number;
    tonalityHz?: number;
    formantSemitones?: number;
    formantCompensation?: boolean;
    formantBaseHz?: number;
  }
  export interface StretchNode extends AudioWorkletNode {
    schedule(changes: StretchSchedule): Promise<void>;
    addBuffers(channels: Float32Array[]): Promise<number>;
    start(when?: number): Promise<void>;
  }
  export default function SignalsmithStretch(
    context: BaseAudioContext,
    options?: AudioWorkletNodeOptions,
  ): Promise<StretchNode>;
}
