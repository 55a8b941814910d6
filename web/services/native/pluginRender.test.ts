import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import type { NativeRenderRequest } from '../../audio/chains/offlineChain';
import { installFakeShell } from '../../tests/support/fakeShell';
import { deinterleave, interleave, renderNativeInsert, UNEXPECTED_RENDER_TEXT } from './pluginRender';

// The native build folder: make passes BUILD_DIR on to its recipes when it is given.
const buildDir = resolve(
  import.meta.dirname,
  '../../..',
  process.env.QUORVALE_BUILD_DIR ?? process.env.BUILD_DIR ?? 'build',
);
const host = join(buildDir, 'bin', 'quorvale-pluginhost');
const fixtures = join(buildDir, 'test-plugins');
const nativeBuilt = existsSync(host) && existsSync(fixtures);

afterEach(() => {
  delete (globalThis as { __QUORVALE_SHELL__?: unknown }).__QUORVALE_SHELL__;
});

function request(
  format: string,
  file: string,
  pluginId: string,
  parameters: Record<string, unknown> = {},
): NativeRenderRequest {
  const channels = [0, 1].map((c) => Float32Array.from({ length: 3000 }, (_, i) => Math.sin(i / (7 + c)) * 0.5));
  return {
    insert: {
      id: 'effect-1',
      type: 'external',
      enabled: true,
      parameters,
      external: { uid: `${format}:${file}`, format, path: join(fixtures, file), pluginId, name: file },
    },
    channels,
    sampleRate: 48_000,
  };
}

/** The shell's plugin_render as it runs it: the decoded job and the body through the real plug-in host. */
function hostRender(payload: unknown, options?: { headers?: Record<string, string> }): ArrayBuffer {
  const scratch = mkdtempSync(join(tmpdir(), 'quorvale-render-test-'));
  try {
    const input = join(scratch, 'in.raw');
    const output = join(scratch, 'out.raw');
    writeFileSync(input, new Uint8Array(payload as ArrayBuffer));
    const job = decodeURIComponent(options?.headers?.['x-render-job'] ?? '');
    execFileSync(host, ['render', '--input-file', input, '--output-file', output], { input: job });
    const bytes = readFileSync(output);
    return bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
}

describe('renderNativeInsert', () => {
  it('outside the desktop shell says the desktop app is needed', async () => {
    expect(await renderNativeInsert(request('clap', 'gain.clap', 'org.quorvale.fixture.gain'))).toEqual({
      ok: false,
      error: 'Native plugins need the Quorvale desktop app.',
    });
  });

  it('sends the interleaved audio with the job, and passes the shell’s sentence on', async () => {
    const shell = installFakeShell({
      plugin_render: () => {
        throw new Error('the plugin crashed while rendering');
      },
    });
    const sent = request('clap', 'gain.clap', 'org.quorvale.fixture.gain', { '0': -6, '7': Number.NaN, mode: 'x' });
    expect(await renderNativeInsert(sent)).toEqual({ ok: false, error: 'the plugin crashed while rendering' });
    const [call] = shell.calls;
    expect(new Float32Array(call?.payload as ArrayBuffer)).toEqual(interleave(sent.channels));
    expect(JSON.parse(decodeURIComponent(call?.options?.headers?.['x-render-job'] ?? ''))).toEqual({
      path: sent.insert.external.path,
      pluginId: 'org.quorvale.fixture.gain',
      sampleRate: 48_000,
      inChannels: 2,
      outChannels: 2,
      frames: 3000,
      blockSize: 512,
      params: { '0': -6 },
    });
  });

  it('refuses a reply that is not whole frames of audio', async () => {
    installFakeShell({ plugin_render: () => new ArrayBuffer(6) });
    expect(await renderNativeInsert(request('clap', 'gain.clap', 'x'))).toEqual({
      ok: false,
      error: UNEXPECTED_RENDER_TEXT,
    });
  });

  it('interleaves and deinterleaves losslessly', () => {
    const channels = [Float32Array.of(1, 2, 3), Float32Array.of(4, 5, 6)];
    expect(interleave(channels)).toEqual(Float32Array.of(1, 4, 2, 5, 3, 6));
    expect(deinterleave(interleave(channels), 2)).toEqual(channels);
  });

  describe.skipIf(!nativeBuilt)('through the real plug-in host', () => {
    it.each([
      ['a CLAP gain', request('clap', 'gain.clap', 'org.quorvale.fixture.gain', { '0': -6 }), 10 ** (-6 / 20)],
      ['a CLAP plug-in with 64 frames of latency', request('clap', 'latency.clap', 'org.quorvale.fixture.latency'), 1],
      [
        'a VST3 plug-in with 64 frames of latency',
        request('vst3', 'effect.vst3', '1A2B3C4D5E6F708192A3B4C5D6E7F809', { '0': 0.25 }),
        0.5,
      ],
    ])('renders %s lined up with its input', async (_name, sent, scale) => {
      installFakeShell({ plugin_render: hostRender });
      const outcome = await renderNativeInsert(sent);
      if (!outcome.ok) throw new Error(outcome.error);
      expect(outcome.channels).toHaveLength(2);
      outcome.channels.forEach((channel, c) => {
        expect(channel).toHaveLength(3000);
        const expected = sent.channels[c]?.map((v) => v * scale) ?? [];
        const largestError = channel.reduce((max, v, i) => Math.max(max, Math.abs(v - (expected[i] ?? Number.NaN))), 0);
        expect(largestError).toBeLessThan(1e-6);
      });
    });
  });
});
