import { describe, expect, it } from 'vitest';
import {
  chainSegments,
  renderInsertChain,
  type NativeInsertRenderer,
  type NativeRenderRequest,
} from '../../../audio/chains/offlineChain';
import type { ChainInsert } from '../../../audio/chains/types';
import { maxDifference, noise } from '../effects/renderEffect';
import { bufferOf, insert, playThroughChain, SAMPLE_RATE } from './chainHarness';

const plugin = (format: string, extra: Partial<ChainInsert> = {}): ChainInsert =>
  insert(
    'external',
    {},
    {
      external: { uid: `${format}:fx`, format, path: `/plugins/fx.${format}`, pluginId: 'fx', name: 'Fx' },
      ...extra,
    },
  );

/** A stand-in for the plug-in host: scales its input and records what it was asked. */
function scalingHost(scale: number) {
  const requests: NativeRenderRequest[] = [];
  const render: NativeInsertRenderer = async (request) => {
    requests.push(request);
    return { ok: true, channels: request.channels.map((channel) => channel.map((v) => v * scale)) };
  };
  return { requests, render };
}

const input = () => [noise(SAMPLE_RATE / 4, 0.5, 3), noise(SAMPLE_RATE / 4, 0.5, 4)] as const;

describe('the offline chain render', () => {
  it('cuts the chain at each native insert and skips bypassed ones', () => {
    const [a, b, c, d] = [insert('eq'), plugin('clap'), insert('utility'), insert('filter')];
    const vst3 = plugin('vst3');
    const segments = chainSegments([
      a,
      { ...d, enabled: false },
      b,
      c,
      d,
      vst3,
      { ...vst3, id: 'off', enabled: false },
    ]);
    expect(segments).toEqual([
      { lane: 'web', inserts: [a] },
      { lane: 'native', insert: b },
      { lane: 'web', inserts: [c, d] },
      { lane: 'native', insert: vst3 },
    ]);
  });

  it.each(['clap', 'vst3'])('renders a %s insert through the host between the web segments', async (format) => {
    const host = scalingHost(0.5);
    const chain = [insert('utility', { phaseInvert: 1 }), plugin(format), insert('utility', { gain: -6 })];
    const source = input();
    const outcome = await renderInsertChain(bufferOf(source), chain, { renderNative: host.render });
    if (!outcome.ok) throw new Error(outcome.error);
    const [sent, ...more] = host.requests;
    expect(more).toHaveLength(0);
    expect(sent?.insert).toBe(chain[1]);
    expect(sent?.channels[0]).toEqual(source[0].map((v) => -v));
    const expected = source[0].map((v) => -v * 0.5 * 10 ** (-6 / 20));
    expect(maxDifference(outcome.buffer.getChannelData(0), expected)).toBeLessThan(1e-6);
  });

  it('blends a native insert with its input as the live chain would', async () => {
    const host = scalingHost(0);
    const source = input();
    const outcome = await renderInsertChain(bufferOf(source), [plugin('clap', { wetGain: 1, dryGain: 0.5 })], {
      renderNative: host.render,
    });
    if (!outcome.ok) throw new Error(outcome.error);
    expect(
      maxDifference(
        outcome.buffer.getChannelData(1),
        source[1].map((v) => v * 0.5),
      ),
    ).toBeLessThan(1e-7);
  });

  it('passes a native insert through unchanged in live playback', async () => {
    const source = input();
    const { output } = await playThroughChain(source, [plugin('vst3')]);
    expect(output[0]).toEqual(source[0]);
  });

  it('fails with the host’s sentence when a native insert cannot be rendered', async () => {
    const outcome = await renderInsertChain(bufferOf(input()), [insert('eq'), plugin('clap')], {
      renderNative: async () => ({ ok: false, error: 'the plugin crashed while rendering' }),
    });
    expect(outcome).toEqual({ ok: false, error: 'the plugin crashed while rendering' });
  });
});
