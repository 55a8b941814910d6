// Runs in Chromium: renders the same stereo noise through each effect type and through a plain
// gain node in OfflineAudioContexts, and reports how many times faster than realtime each ran.
import { EFFECT_BUILDERS, buildEffectNode, createEffectBuildContext } from '../audio/effects/buildEffectNode';
import { registerWorklets } from '../audio/worklets/registerWorklets';
import { noiseBuffer, SAMPLE_RATE } from './noise';

export interface BenchResult {
  type: string;
  seconds: number;
}

/** Wall-clock seconds to render `input` through one effect type ("gain" for the plain gain node). */
async function renderSeconds(type: string, input: AudioBuffer): Promise<number> {
  const audio = new OfflineAudioContext({ numberOfChannels: 2, length: input.length, sampleRate: SAMPLE_RATE });
  await registerWorklets(audio);
  const source = new AudioBufferSourceNode(audio, { buffer: input });
  const effect =
    type === 'gain'
      ? new GainNode(audio, { gain: 0.5 })
      : buildEffectNode({ id: `bench-${type}`, type, parameters: {} }, audio, createEffectBuildContext());
  source.connect(effect);
  effect.connect(audio.destination);
  source.start();
  const started = performance.now();
  await audio.startRendering();
  return (performance.now() - started) / 1000;
}

async function runEffectsBench(seconds: number): Promise<BenchResult[]> {
  const input = noiseBuffer(seconds);
  const results: BenchResult[] = [];
  // One unmeasured warm-up render; then the baseline first and last, so a machine that speeds up
  // or slows down during the run shows.
  await renderSeconds('gain', input);
  for (const type of ['gain', ...Object.keys(EFFECT_BUILDERS), 'gain']) {
    results.push({ type, seconds: await renderSeconds(type, input) });
  }
  return results;
}

(window as unknown as { runEffectsBench: typeof runEffectsBench }).runEffectsBench = runEffectsBench;
