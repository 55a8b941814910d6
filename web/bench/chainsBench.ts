// Runs in Chromium: what a live insert chain costs to rebuild against an in-place parameter move,
// and what inserts cost a whole project rendered offline.
import { InsertChain } from '../audio/chains/insertChain';
import type { ChainInsert } from '../audio/chains/types';
import { buildEffectNode } from '../audio/effects/buildEffectNode';
import { effectDefaults } from '../audio/effects/effectRegistry';
import { registerWorklets } from '../audio/worklets/registerWorklets';
import { noiseBuffer, SAMPLE_RATE } from './noise';

export interface ChainsBenchResult {
  rebuildMs: number;
  rampMs: number;
  tracks: number;
  insertsPerTrack: number;
  seconds: number;
  withInsertsSeconds: number;
  withoutInsertsSeconds: number;
}

const TEN_INSERTS = [
  'eq',
  'compressor',
  'filter',
  'delay',
  'chorus',
  'reverb',
  'utility',
  'distortion',
  'phaser',
  'limiter',
];
const TRACK_INSERTS = ['eq', 'compressor', 'delay', 'utility'];

function inserts(types: readonly string[], prefix: string): ChainInsert[] {
  return types.map((type, i) => ({
    id: `${prefix}-${i}`,
    type,
    enabled: true,
    parameters: effectDefaults(type),
    wetGain: 1,
  }));
}

const pause = () => new Promise((resolve) => setTimeout(resolve, 50));

/** Milliseconds per rebuild of a 10-insert chain and per parameter move on it, on a playing context. */
async function rebuildAgainstRamp(rounds: number): Promise<{ rebuildMs: number; rampMs: number }> {
  const audio = new AudioContext({ sampleRate: SAMPLE_RATE });
  await registerWorklets(audio);
  await audio.resume();
  const source = new ConstantSourceNode(audio, { offset: 0 });
  source.start();
  const chain = new InsertChain(audio, source, audio.destination, buildEffectNode);
  const list = inserts(TEN_INSERTS, 'bench');
  chain.setEffects(list);
  await pause();
  let rebuild = 0;
  let ramp = 0;
  for (let round = 0; round < rounds; round++) {
    let started = performance.now();
    chain.forceRebuild();
    rebuild += performance.now() - started;
    await pause();
    const moved = list.map((insert, i) =>
      i === 0 ? { ...insert, parameters: { ...insert.parameters, gain: (round % 24) - 12 } } : insert,
    );
    started = performance.now();
    chain.setEffects(moved);
    ramp += performance.now() - started;
    await pause();
  }
  chain.dispose();
  await audio.close();
  return { rebuildMs: rebuild / rounds, rampMs: ramp / rounds };
}

/** Wall-clock seconds to render a project of stereo noise tracks, each through its insert chain, to one mix. */
async function renderProject(tracks: number, types: readonly string[], seconds: number): Promise<number> {
  const audio = new OfflineAudioContext({
    numberOfChannels: 2,
    length: seconds * SAMPLE_RATE,
    sampleRate: SAMPLE_RATE,
  });
  await registerWorklets(audio);
  const mix = new GainNode(audio, { gain: 1 / tracks });
  mix.connect(audio.destination);
  for (let t = 0; t < tracks; t++) {
    const source = new AudioBufferSourceNode(audio, { buffer: noiseBuffer(seconds, t + 1, 0.05) });
    new InsertChain(audio, source, mix, buildEffectNode).setEffects(inserts(types, `track-${t}`));
    source.start();
  }
  const started = performance.now();
  await audio.startRendering();
  return (performance.now() - started) / 1000;
}

async function runChainsBench(seconds: number): Promise<ChainsBenchResult> {
  const { rebuildMs, rampMs } = await rebuildAgainstRamp(40);
  // One unmeasured warm-up render, then the project without inserts and with them.
  await renderProject(4, [], 1);
  const withoutInsertsSeconds = await renderProject(32, [], seconds);
  const withInsertsSeconds = await renderProject(32, TRACK_INSERTS, seconds);
  return {
    rebuildMs,
    rampMs,
    tracks: 32,
    insertsPerTrack: TRACK_INSERTS.length,
    seconds,
    withInsertsSeconds,
    withoutInsertsSeconds,
  };
}

(window as unknown as { runChainsBench: typeof runChainsBench }).runChainsBench = runChainsBench;
