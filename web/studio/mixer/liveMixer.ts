/**
 * The studio's live mixer: one AudioContext and one MixerGraph kept in step with the open project.
 * Until the transport plays clips through it, `preview` plays a test signal on every audio and MIDI
 * track, so that strips, meters and the loudness panel can be heard and seen working.
 */
import { buildEffectNode } from '../../audio/effects/buildEffectNode';
import { LoudnessTap } from '../../audio/mixer/loudnessTap';
import { MixerGraph } from '../../audio/mixer/mixerGraph';
import { previewSignal } from '../../audio/mixer/previewSignal';
import type { LoudnessReadout } from '../../audio/loudness';
import { registerWorklets } from '../../audio/worklets/registerWorklets';
import { webPluginInserts } from '../../services/webPlugins/webPluginInserts';
import type { Project } from '../model/types';
import { studioStore } from '../store/studioStore';

const PREVIEW_SECONDS = 4;

export interface LiveMixer {
  graph: MixerGraph;
  loudness(): LoudnessReadout | null;
  isPreviewing(): boolean;
  /** Starts the test signal on every audio and MIDI track; false when audio could not start. */
  startPreview(): Promise<boolean>;
  stopPreview(): void;
  dispose(): void;
}

function applyProject(graph: MixerGraph, project: Project): void {
  graph.apply(project.tracks, { volume: project.masterVolume, effects: project.masterEffects, eq: project.masterEq });
  // Web plug-ins whose inserts are gone are unloaded.
  webPluginInserts.sweep(
    [...project.tracks.flatMap((track) => track.effects), ...project.masterEffects].map((e) => e.id),
  );
}

export function createLiveMixer(): LiveMixer {
  const audio = new AudioContext({ latencyHint: 'interactive' });
  const graph = new MixerGraph(audio, audio.destination, { build: webPluginInserts.builder(buildEffectNode) });
  // A web plug-in plays as a pass-through while it loads; once it is ready its chain is built again.
  const stopWatchingPlugins = webPluginInserts.subscribe((_id, status) => {
    if (status.state === 'ready') graph.rebuildInserts();
  });
  const worklets = registerWorklets(audio);
  let tap: LoudnessTap | null = null;
  let sources: AudioBufferSourceNode[] = [];
  applyProject(graph, studioStore.getState().project);
  const unsubscribe = studioStore.subscribe((state, previous) => {
    if (state.project !== previous.project) applyProject(graph, state.project);
  });
  void worklets.then(() => applyProject(graph, studioStore.getState().project));
  void LoudnessTap.attach(audio, graph.masterOutput).then((attached) => (tap = attached));

  const stopPreview = () => {
    for (const source of sources) {
      source.stop();
      source.disconnect();
    }
    sources = [];
  };

  return {
    graph,
    loudness: () => tap?.read() ?? null,
    isPreviewing: () => sources.length > 0,
    async startPreview() {
      stopPreview();
      await audio.resume();
      if (audio.state !== 'running') return false;
      tap?.reset();
      studioStore.getState().project.tracks.forEach((track, index) => {
        const input = graph.trackInput(track.id);
        if (!input || (track.type !== 'audio' && track.type !== 'midi')) return;
        const samples = previewSignal(index, audio.sampleRate, PREVIEW_SECONDS);
        const buffer = new AudioBuffer({ numberOfChannels: 1, length: samples.length, sampleRate: audio.sampleRate });
        buffer.copyToChannel(samples as Float32Array<ArrayBuffer>, 0);
        const source = new AudioBufferSourceNode(audio, { buffer, loop: true });
        source.connect(input);
        source.start();
        sources.push(source);
      });
      return true;
    },
    stopPreview,
    dispose() {
      stopPreview();
      unsubscribe();
      stopWatchingPlugins();
      tap?.dispose();
      graph.dispose();
      void audio.close();
    },
  };
}
