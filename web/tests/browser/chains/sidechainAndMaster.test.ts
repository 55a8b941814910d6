import { afterEach, describe, expect, it } from 'vitest';
import { buildEffectNode } from '../../../audio/effects/buildEffectNode';
import { InsertChain } from '../../../audio/chains/insertChain';
import { MasterChain } from '../../../audio/chains/masterChain';
import { noise } from '../effects/renderEffect';
import { bufferOf, insert, SAMPLE_RATE } from './chainHarness';

let audio: AudioContext | undefined;

afterEach(async () => {
  await audio?.close();
  audio = undefined;
});

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** The mean of what an analyser sees now. */
function level(analyser: AnalyserNode): number {
  const samples = new Float32Array(analyser.fftSize);
  analyser.getFloatTimeDomainData(samples);
  return samples.reduce((sum, v) => sum + v, 0) / samples.length;
}

describe('a sidechained insert on a playing chain', () => {
  it.each([
    // key offset → key level 0 dB or −40 dB; threshold −20 dB, ratio 4 → 15 dB of reduction or none
    ['a loud key ducks by (level − threshold)(1 − 1/ratio)', 1, 10 ** (-15 / 20)],
    ['a key below the threshold leaves it alone', 0.01, 1],
  ])('%s', async (_name, keyLevel, expected) => {
    audio = new AudioContext({ sampleRate: SAMPLE_RATE });
    await audio.resume();
    const signal = new ConstantSourceNode(audio, { offset: 0.5 });
    const keyTrack = new ConstantSourceNode(audio, { offset: keyLevel });
    const keyOutput = new GainNode(audio);
    keyTrack.connect(keyOutput);
    const meter = new AnalyserNode(audio, { fftSize: 256 });
    const chain = new InsertChain(audio, signal, meter, buildEffectNode, (id) =>
      id === 'kick' ? keyOutput : undefined,
    );
    chain.setEffects([
      insert(
        'utility',
        { gain: 0, threshold: -20, ratio: 4, attack: 0.001, release: 0.01 },
        { sidechainSourceTrackId: 'kick' },
      ),
    ]);
    signal.start();
    keyTrack.start();
    await sleep(400);
    expect(level(meter)).toBeCloseTo(0.5 * expected, 2);
    chain.dispose();
  });
});

describe('the master chain', () => {
  it('runs input → EQ → master gain → inserts → downstream', async () => {
    const source = [noise(4096, 0.5, 5), noise(4096, 0.5, 6)] as const;
    const offline = new OfflineAudioContext({ numberOfChannels: 2, length: 4096, sampleRate: SAMPLE_RATE });
    const master = new MasterChain(offline, offline.destination, buildEffectNode);
    master.setGainDb(-6);
    master.setEffects([insert('utility', { phaseInvert: 1 })]);
    expect(master.getEqBands()).toEqual({ low: 0, mid: 0, high: 0 });
    master.setEqBand('mid', 3);
    master.setEqBand('mid', Number.NaN);
    expect(master.getEqBands()).toEqual({ low: 0, mid: 3, high: 0 });
    master.setEqBand('mid', 0);
    const player = new AudioBufferSourceNode(offline, { buffer: bufferOf(source) });
    player.connect(master.getInput());
    player.start();
    const rendered = await offline.startRendering();
    const expected = source[0].map((v) => -v * 10 ** (-6 / 20));
    const out = rendered.getChannelData(0);
    for (let i = 0; i < out.length; i += 97) expect(out[i]).toBeCloseTo(expected[i] ?? Number.NaN, 5);
    expect(master.effectIds()).toHaveLength(1);
  });
});
