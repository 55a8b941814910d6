import { afterEach, describe, expect, it, vi } from 'vitest';
import { buildEffectNode } from '../../../audio/effects/buildEffectNode';
import { InsertChain } from '../../../audio/chains/insertChain';
import { MixerGraph } from '../../../audio/mixer/mixerGraph';
import type { ChainInsert } from '../../../audio/chains/types';
import { notApprovedRefusal, PLAIN_HTTP_REFUSAL } from '../../../audio/chains/wamOrigins';
import { approveOrigin, TRUSTED_ORIGINS_KEY } from '../../../services/webPlugins/trustedOrigins';
import { loadWamPlugin, NO_AUDIO_NODE, NOT_A_WAM, type WamLoad } from '../../../services/webPlugins/wamHost';
import { WebPluginInserts } from '../../../services/webPlugins/webPluginInserts';
import { rms } from '../effects/renderEffect';
import { bufferOf, dbOf, SAMPLE_RATE, sine } from '../chains/chainHarness';

const fixture = (name: string) => new URL(`../../support/wam/${name}`, import.meta.url).href;
const HALF_GAIN = fixture('half-gain.js');
const here = new URL(HALF_GAIN).origin;
const offline = (seconds = 0.1) =>
  new OfflineAudioContext({ numberOfChannels: 1, length: Math.round(seconds * SAMPLE_RATE), sampleRate: SAMPLE_RATE });

function pluginInsert(url: string, parameters: Record<string, number> = {}): ChainInsert {
  return {
    id: 'effect-wam',
    name: 'Half Gain',
    type: 'external',
    enabled: true,
    parameters,
    external: { uid: `wam:${url}:Half Gain`, format: 'wam', path: url, pluginId: 'Half Gain', name: 'Half Gain' },
  };
}

afterEach(() => {
  localStorage.removeItem(TRUSTED_ORIGINS_KEY);
  vi.restoreAllMocks();
});

describe('loading a Web Audio Module', () => {
  it('serves the test modules from this computer over plain http', () => {
    expect(['localhost', '127.0.0.1']).toContain(new URL(HALF_GAIN).hostname);
    expect(new URL(HALF_GAIN).protocol).toBe('http:');
  });

  it('loads a module from an approved origin and describes it as a catalogue plug-in', async () => {
    approveOrigin(here);
    const outcome = await loadWamPlugin(HALF_GAIN, offline(), 'effect-1');
    if ('error' in outcome) throw new Error(outcome.error);
    expect(outcome.info).toEqual({
      uid: `wam:${HALF_GAIN}:Half Gain`,
      format: 'wam',
      path: HALF_GAIN,
      pluginId: 'Half Gain',
      name: 'Half Gain',
      vendor: 'Quorvale Tests',
      version: '1.0.0',
      features: ['utility'],
      audioInputs: 1,
      audioOutputs: 1,
      inputPorts: [{ name: 'Input', channels: 2, isMain: true }],
      outputPorts: [{ name: 'Output', channels: 2, isMain: true }],
      isInstrument: false,
      latencySamples: 64,
      params: [
        {
          id: 'gain',
          name: 'Level Gain',
          module: 'Out',
          min: 0,
          max: 2,
          default: 0.5,
          unbounded: false,
          stepped: false,
        },
      ],
    });
    const { instance } = outcome;
    await instance.setParam('gain', 0.75);
    expect(await instance.getParam('gain')).toBeCloseTo(0.75, 6);
    expect(instance.formatParam('gain', 0.75)).toBe('1.50 x');
    instance.dispose();
    instance.dispose();
    expect((instance.node as unknown as { destroyed: boolean }).destroyed).toBe(true);
  });

  it.each<[string, string, () => string]>([
    ['an origin nobody approved', HALF_GAIN, () => notApprovedRefusal(here)],
    ['plain http from another computer', 'http://plugins.example.com/gain.js', () => PLAIN_HTTP_REFUSAL],
    ['a module without a WAM constructor', fixture('not-a-wam.js'), () => NOT_A_WAM],
    ['an instance without an audio node', fixture('no-audio-node.js'), () => NO_AUDIO_NODE],
  ])('refuses %s with its text, fetching nothing before the origin passes', async (_name, url, refusal) => {
    const approved = url === HALF_GAIN ? () => false : () => true;
    const fetched: string[] = [];
    const importModule = (address: string) => {
      fetched.push(address);
      return import(/* @vite-ignore */ address) as Promise<unknown>;
    };
    expect(await loadWamPlugin(url, offline(), 'effect-1', { approved, importModule })).toEqual({ error: refusal() });
    expect(fetched).toEqual(refusal() === NOT_A_WAM || refusal() === NO_AUDIO_NODE ? [url] : []);
  });

  it('starts the host environment once per context, and again after a failed start', async () => {
    const context = offline();
    const worklet = context.audioWorklet;
    const addModule = worklet.addModule.bind(worklet);
    const calls = vi.fn();
    worklet.addModule = (url: string | URL, options?: WorkletOptions) => {
      calls();
      return calls.mock.calls.length === 1 ? Promise.reject(new Error('no worklet today')) : addModule(url, options);
    };
    const load = () => loadWamPlugin(HALF_GAIN, context, 'effect-1', { approved: () => true });
    expect(await load()).toEqual({ error: 'The web plug-in host could not start: no worklet today' });
    expect(await load()).toHaveProperty('instance');
    expect(await load()).toHaveProperty('instance');
    expect(calls).toHaveBeenCalledTimes(2);
  });
});

describe('a web plug-in insert in a live chain', () => {
  it('plays the plug-in (−6 dB), takes parameter moves without a rebuild, keeps its instance across rebuilds and goes with its insert', async () => {
    const audio = offline(0.5);
    const loads: WamLoad[] = [];
    const inserts = new WebPluginInserts(async (url, context, id) => {
      const outcome = await loadWamPlugin(url, context, id, { approved: () => true });
      loads.push(outcome);
      return outcome;
    });
    const ready = new Promise<void>((resolve) =>
      inserts.subscribe((_id, status) => status.state === 'ready' && resolve()),
    );
    let builds = 0;
    const build = inserts.builder(buildEffectNode);
    const input = sine(1000, 0.5);
    const source = new AudioBufferSourceNode(audio, { buffer: bufferOf([input]) });
    const plugin = pluginInsert(HALF_GAIN, { gain: 0.5 });
    const chain = new InsertChain(audio, source, audio.destination, (insert, ...rest) => {
      if (insert.id === plugin.id) builds += 1;
      return build(insert, ...rest);
    });
    chain.setEffects([plugin]);
    expect(inserts.status(plugin.id)).toEqual({ state: 'loading' });
    await ready;
    chain.forceRebuild();
    // At 0.25 s the level moves to unity; at 0.375 s a utility insert joins before it (a rebuild).
    void audio.suspend(0.25).then(() => {
      chain.setEffects([{ ...plugin, parameters: { gain: 1 } }]);
      return audio.resume();
    });
    const utility: ChainInsert = {
      id: 'effect-u',
      type: 'utility',
      enabled: true,
      parameters: { gain: 0, phaseInvert: 0, mono: 0 },
    };
    void audio.suspend(0.375).then(() => {
      chain.setEffects([utility, { ...plugin, parameters: { gain: 1 } }]);
      return audio.resume();
    });
    source.start();
    const output = (await audio.startRendering()).getChannelData(0);
    const level = (from: number, to: number) =>
      dbOf(
        rms(output.subarray(from * SAMPLE_RATE, to * SAMPLE_RATE)) / rms(input.subarray(0, (to - from) * SAMPLE_RATE)),
      );
    expect(level(0.02, 0.24)).toBeCloseTo(dbOf(0.5), 2);
    expect(level(0.26, 0.37)).toBeCloseTo(0, 2);
    // The rebuild's crossfade hands the one instance over without a change of level.
    expect(level(0.37, 0.5)).toBeCloseTo(0, 2);
    // Built while loading, once loaded, and in the rebuild; the move was written, not rebuilt.
    expect(builds).toBe(3);
    expect(loads).toHaveLength(1);
    inserts.sweep([utility.id]);
    expect(inserts.status(plugin.id)).toBeUndefined();
    const [loaded] = loads;
    expect(
      loaded && 'instance' in loaded && (loaded.instance.node as unknown as { destroyed: boolean }).destroyed,
    ).toBe(true);
  });

  it('passes audio unchanged and says why when the plug-in is refused', async () => {
    const inserts = new WebPluginInserts((url, context, id) =>
      loadWamPlugin(url, context, id, { approved: () => false }),
    );
    const failed = new Promise<string>((resolve) =>
      inserts.subscribe((_id, status) => status.state === 'failed' && resolve(status.error)),
    );
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const audio = offline(0.1);
    const input = sine(1000, 0.1);
    const source = new AudioBufferSourceNode(audio, { buffer: bufferOf([input]) });
    const chain = new InsertChain(audio, source, audio.destination, inserts.builder(buildEffectNode));
    chain.setEffects([pluginInsert(HALF_GAIN)]);
    expect(await failed).toBe(notApprovedRefusal(here));
    chain.forceRebuild();
    source.start();
    expect((await audio.startRendering()).getChannelData(0)).toEqual(input);
    expect(console.error).toHaveBeenCalledWith('Could not load Half Gain for playback:', notApprovedRefusal(here));
  });

  it('plays in a mixer strip once loaded: the mixer builds its inserts again when the plug-in arrives', async () => {
    const inserts = new WebPluginInserts((url, context, id) =>
      loadWamPlugin(url, context, id, { approved: () => true }),
    );
    const ready = new Promise<void>((resolve) =>
      inserts.subscribe((_id, status) => status.state === 'ready' && resolve()),
    );
    const render = async (effects: ChainInsert[]) => {
      const audio = offline(0.2);
      const graph = new MixerGraph(audio, audio.destination, { build: inserts.builder(buildEffectNode) });
      const track = {
        id: 't',
        name: 't',
        type: 'audio' as const,
        volume: 1,
        pan: 0,
        muted: false,
        solo: false,
        effects,
      };
      graph.apply([track], { volume: 1, effects: [] });
      if (effects.length > 0) {
        await ready;
        graph.rebuildInserts();
      }
      const source = new AudioBufferSourceNode(audio, { buffer: bufferOf([sine(1000, 0.2, 0.1)]) });
      const input = graph.trackInput('t');
      if (!input) throw new Error('the track has no strip');
      source.connect(input);
      source.start();
      return (await audio.startRendering()).getChannelData(0).subarray(0.05 * SAMPLE_RATE);
    };
    const plain = await render([]);
    const through = await render([pluginInsert(HALF_GAIN, { gain: 0.5 })]);
    expect(dbOf(rms(through) / rms(plain))).toBeCloseTo(dbOf(0.5), 1);
  });
});
