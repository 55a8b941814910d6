import { LoudnessMeter, type LoudnessReadout } from '../loudness/index.ts';
import { registerWorklets } from '../worklets/registerWorklets.ts';

/**
 * The live loudness meter: a worklet copies the tapped node's audio, gapless, in 4096-frame stereo
 * blocks to this thread, where `LoudnessMeter` measures it; read it as often as the view draws.
 */
export class LoudnessTap {
  private readonly meter: LoudnessMeter;
  private nodes: AudioNode[] = [];
  private disposed = false;

  private constructor(audio: BaseAudioContext) {
    this.meter = new LoudnessMeter(audio.sampleRate, 2);
  }

  static async attach(audio: BaseAudioContext, source: AudioNode): Promise<LoudnessTap> {
    const tap = new LoudnessTap(audio);
    // Without worklets the tap stays unattached and reads silence; registration logs why.
    if (!(await registerWorklets(audio)) || tap.disposed) return tap;
    const node = new AudioWorkletNode(audio, 'loudness-tap-processor', {
      numberOfInputs: 1,
      numberOfOutputs: 1,
      channelCount: 2,
      channelCountMode: 'explicit',
    });
    node.port.onmessage = (event: MessageEvent<[Float32Array, Float32Array]>) => tap.meter.process(event.data);
    // A worklet only runs while it leads somewhere: into a silent gain to the destination.
    const silent = new GainNode(audio, { gain: 0 });
    source.connect(node).connect(silent).connect(audio.destination);
    tap.nodes = [node, silent];
    return tap;
  }

  read(): LoudnessReadout {
    return this.meter.read();
  }

  reset(): void {
    this.meter.reset();
  }

  dispose(): void {
    this.disposed = true;
    for (const node of this.nodes) node.disconnect();
    if (this.nodes[0] instanceof AudioWorkletNode) this.nodes[0].port.close();
  }
}
