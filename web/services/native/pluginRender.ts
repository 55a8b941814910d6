import type { NativeInsertRenderer, NativeRenderRequest } from '../../audio/chains/offlineChain';
import { NEEDS_DESKTOP_TEXT } from './pluginScan';
import { invokeShell, rejectionText, shellBridge } from './shellBridge';

export const UNEXPECTED_RENDER_TEXT = 'The plugin render returned an unexpected result.';

/** Frames the plug-in host processes per block. */
const BLOCK_SIZE = 512;

/**
 * The plug-in host's render job for one insert: its plug-in (CLAP and VST3 alike, told apart by the
 * host from the path), the audio's shape, and every stored parameter that is a number.
 */
export function renderJob({ insert, channels, sampleRate }: NativeRenderRequest): Record<string, unknown> {
  const params: Record<string, number> = {};
  for (const [id, value] of Object.entries(insert.parameters)) {
    if (typeof value === 'number' && Number.isFinite(value)) params[id] = value;
  }
  return {
    path: insert.external.path,
    pluginId: insert.external.pluginId,
    sampleRate,
    inChannels: channels.length,
    outChannels: channels.length,
    frames: channels[0]?.length ?? 0,
    blockSize: BLOCK_SIZE,
    params,
  };
}

export function interleave(channels: readonly Float32Array[]): Float32Array {
  const count = channels.length;
  const frames = channels[0]?.length ?? 0;
  const out = new Float32Array(frames * count);
  channels.forEach((channel, c) => {
    channel.forEach((value, i) => {
      out[i * count + c] = value;
    });
  });
  return out;
}

export function deinterleave(samples: Float32Array, count: number): Float32Array[] {
  const frames = Math.floor(samples.length / count);
  return Array.from({ length: count }, (_, c) =>
    Float32Array.from({ length: frames }, (_, i) => samples[i * count + c] ?? 0),
  );
}

/**
 * Renders audio through an insert's native plug-in with the desktop shell's plug-in host, which
 * compensates the plug-in's latency so that the reply lines up with the input. Never throws.
 */
export const renderNativeInsert: NativeInsertRenderer = async (request) => {
  const bridge = shellBridge();
  if (!bridge) return { ok: false, error: NEEDS_DESKTOP_TEXT };
  const job = JSON.stringify(renderJob(request));
  let reply: unknown;
  try {
    reply = await invokeShell(bridge, 'plugin_render', interleave(request.channels), {
      headers: { 'x-render-job': encodeURIComponent(job) },
    });
  } catch (reason) {
    return { ok: false, error: rejectionText(reason) };
  }
  const count = request.channels.length;
  if (!(reply instanceof ArrayBuffer) || reply.byteLength % (4 * count) !== 0) {
    return { ok: false, error: UNEXPECTED_RENDER_TEXT };
  }
  return { ok: true, channels: deinterleave(new Float32Array(reply), count) };
};
