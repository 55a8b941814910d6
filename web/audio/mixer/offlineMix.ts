import { registerWorklets } from '../worklets/registerWorklets.ts';
import { MixerGraph, type MixerGraphOptions, type MixerMaster } from './mixerGraph.ts';
import type { MixPlan } from './routingPlan.ts';
import type { MixerTrack } from './types.ts';

export interface OfflineMixRequest extends MixerGraphOptions {
  tracks: readonly MixerTrack[];
  master: MixerMaster;
  /** Each track's audio from time 0 (a track's rendered clips, or a test signal). */
  sources: ReadonlyMap<string, AudioBuffer>;
  sampleRate: number;
  frames: number;
}

/**
 * The mix rendered offline through the same `MixerGraph` the studio plays live: one routing plan,
 * so solo, sends, EQ and delay compensation agree. Native-lane inserts pass audio unchanged here as
 * they do live; the desktop host's renders of them belong to the export.
 */
export async function renderMix(request: OfflineMixRequest): Promise<{ buffer: AudioBuffer; plan: MixPlan }> {
  const audio = new OfflineAudioContext({
    numberOfChannels: 2,
    length: request.frames,
    sampleRate: request.sampleRate,
  });
  if (request.build) await registerWorklets(audio);
  const mixer = new MixerGraph(audio, audio.destination, request);
  const plan = mixer.apply(request.tracks, request.master);
  for (const [trackId, buffer] of request.sources) {
    const input = mixer.trackInput(trackId);
    if (!input) continue;
    const source = new AudioBufferSourceNode(audio, { buffer });
    source.connect(input);
    source.start();
  }
  const buffer = await audio.startRendering();
  mixer.dispose();
  return { buffer, plan };
}
