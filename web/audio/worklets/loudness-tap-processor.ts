// Hands the master's audio to the interface thread in stereo blocks of 4096 frames, gapless, for
// the loudness meter there; its own output is silence.

const BLOCK_FRAMES = 4096;

export class LoudnessTapProcessor extends AudioWorkletProcessor {
  private left = new Float32Array(BLOCK_FRAMES);
  private right = new Float32Array(BLOCK_FRAMES);
  private filled = 0;

  static get parameterDescriptors(): AudioParamDescriptor[] {
    return [];
  }

  process(inputs: Float32Array[][]): boolean {
    const input = inputs[0];
    const first = input?.[0];
    if (!first) return true;
    // A mono connection is played on both sides, as the master plays it.
    const second = input[1] ?? first;
    let at = 0;
    while (at < first.length) {
      const count = Math.min(first.length - at, BLOCK_FRAMES - this.filled);
      this.left.set(first.subarray(at, at + count), this.filled);
      this.right.set(second.subarray(at, at + count), this.filled);
      this.filled += count;
      at += count;
      if (this.filled === BLOCK_FRAMES) {
        this.port.postMessage([this.left, this.right], [this.left.buffer, this.right.buffer]);
        this.left = new Float32Array(BLOCK_FRAMES);
        this.right = new Float32Array(BLOCK_FRAMES);
        this.filled = 0;
      }
    }
    return true;
  }
}

registerProcessor('loudness-tap-processor', LoudnessTapProcessor);
