/**
 * Loads a Web Audio Module into an audio context: the origin check and trust list first (nothing is
 * fetched from a refused address), then the host environment (once per context), the module, and
 * one instance, described as a catalogue `PluginInfo`. Every failure is a value with its text.
 */
import { checkWamOrigin, type OriginApproval } from '../../audio/chains/wamOrigins';
import type { PluginInfo } from '../native/pluginRecords';
import { readFinite, readRecord, readStrings, readText } from '../readers';
import { isOriginApproved } from './trustedOrigins';
import wamEnvUrl from './wam-env.ts?worker&url';
import { toExternalParam, type WamConstructor, type WamInstanceObject, type WamNode } from './wamInterface';

export const NOT_A_WAM = 'That URL is not a Web Audio Module — it exports no WAM constructor.';
export const NO_AUDIO_NODE = 'The plugin loaded but produced no audio node.';

/** A loaded instance, its parameters seen normalised 0..1 as the catalogue's ranges map them. */
export interface WamInstance {
  readonly id: string;
  readonly node: AudioNode;
  readonly context: BaseAudioContext;
  getParam(id: string): Promise<number | undefined>;
  /** Stepped parameters land on whole values. */
  setParam(id: string, normalised: number): Promise<void>;
  formatParam(id: string, normalised: number): string;
  /** Sends MIDI bytes at an audio-clock time; nothing when the module takes no events. */
  scheduleMidi(bytes: readonly number[], time: number): void;
  clearEvents(): void;
  /** Disconnects, then destroys; a second call does nothing. */
  dispose(): void;
}

export type WamLoad = { info: PluginInfo; instance: WamInstance } | { error: string };

export interface WamLoadOptions {
  /** Whether the user approved an origin; by default, the approvals kept in local storage. */
  approved?: OriginApproval;
  /** Fetches and evaluates the module; a dynamic import unless a test says otherwise. */
  importModule?: (url: string) => Promise<unknown>;
}

const hosts = new WeakMap<BaseAudioContext, Promise<string>>();

/**
 * Adds the host environment to a context once and answers the host's group id. A failed attempt
 * is forgotten, so that the next load tries again.
 */
export function initializeWamHost(context: BaseAudioContext): Promise<string> {
  const known = hosts.get(context);
  if (known) return known;
  const attempt = context.audioWorklet.addModule(wamEnvUrl).then(() => `quorvale-${crypto.randomUUID()}`);
  attempt.catch(() => hosts.delete(context));
  hosts.set(context, attempt);
  return attempt;
}

const message = (error: unknown) => (error instanceof Error ? error.message : String(error));

function isConstructor(value: unknown): value is WamConstructor {
  return typeof (value as { createInstance?: unknown } | null)?.createInstance === 'function';
}

async function latencyOf(node: WamNode): Promise<number> {
  try {
    const delay = readFinite(await node.getCompensationDelay?.());
    return delay !== undefined && delay > 0 ? Math.floor(delay) : 0;
  } catch {
    return 0;
  }
}

/** Each parameter's description as the module gave it, by id. */
type Described = Record<string, unknown>;

async function parameterDescriptions(node: WamNode): Promise<Described> {
  try {
    return readRecord(await node.getParameterInfo?.()) ?? {};
  } catch {
    return {};
  }
}

function describe(url: string, wam: WamInstanceObject, described: Described, latencySamples: number): PluginInfo {
  const node = wam.audioNode;
  const descriptor = readRecord(wam.descriptor) ?? {};
  const descriptorName = readText(descriptor.name);
  const isInstrument = descriptor.isInstrument === true;
  const audioInputs = isInstrument || descriptor.hasAudioInput === false ? 0 : node.numberOfInputs;
  return {
    uid: `wam:${url}:${descriptorName ?? 'plugin'}`,
    format: 'wam',
    path: url,
    pluginId: descriptorName ?? url,
    name: descriptorName ?? 'Web Audio Module',
    vendor: readText(descriptor.vendor) ?? new URL(url).host,
    version: readText(descriptor.version) ?? '',
    features: readStrings(descriptor.keywords),
    audioInputs,
    audioOutputs: node.numberOfOutputs,
    inputPorts: [{ name: 'Input', channels: node.channelCount, isMain: true }],
    outputPorts: [{ name: 'Output', channels: node.channelCount, isMain: true }],
    isInstrument,
    latencySamples,
    params: Object.values(described).flatMap((param) => toExternalParam(param) ?? []),
  };
}

/** A value as its parameter's own text when the module offers one, else as a number, with its unit. */
function formatValue(description: unknown, value: number, stepped: boolean): string {
  const param = readRecord(description);
  const own = param?.valueString;
  if (typeof own === 'function') {
    try {
      const text = readText((own as (v: number) => unknown).call(param, value));
      if (text !== undefined) return text;
    } catch {
      // The module's formatter failed: fall back to the number.
    }
  }
  const number = stepped || param?.type === 'int' ? String(Math.round(value)) : value.toFixed(2);
  const unit = readText(param?.units);
  return unit ? `${number} ${unit}` : number;
}

function instanceOf(
  id: string,
  context: BaseAudioContext,
  info: PluginInfo,
  described: Described,
  node: WamNode,
): WamInstance {
  const paramOf = (paramId: string) => info.params.find((param) => param.id === paramId);
  const plain = (paramId: string, normalised: number) => {
    const param = paramOf(paramId);
    if (!param) return undefined;
    const value = param.min + Math.min(1, Math.max(0, normalised)) * (param.max - param.min);
    return { param, value: param.stepped ? Math.round(value) : value };
  };
  let disposed = false;
  return {
    id,
    node,
    context,
    async getParam(paramId) {
      const param = paramOf(paramId);
      const values = readRecord(await node.getParameterValues?.(false, paramId).catch(() => undefined));
      const value = readFinite(readRecord(values?.[paramId])?.value);
      if (!param || value === undefined) return undefined;
      return param.max > param.min ? (value - param.min) / (param.max - param.min) : 0;
    },
    async setParam(paramId, normalised) {
      const target = plain(paramId, normalised);
      if (!target) return;
      await node.setParameterValues?.({ [paramId]: { id: paramId, value: target.value, normalized: false } });
    },
    formatParam(paramId, normalised) {
      const target = plain(paramId, normalised);
      return target ? formatValue(described[paramId], target.value, target.param.stepped) : '';
    },
    scheduleMidi(bytes, time) {
      node.scheduleEvents?.({ type: 'wam-midi', time, data: { bytes: [...bytes] } });
    },
    clearEvents() {
      node.clearEvents?.();
    },
    dispose() {
      if (disposed) return;
      disposed = true;
      node.disconnect();
      node.destroy?.();
    },
  };
}

/** Loads the module at `url` into `context` as the instance `instanceId`. */
export async function loadWamPlugin(
  url: string,
  context: BaseAudioContext,
  instanceId: string,
  options: WamLoadOptions = {},
): Promise<WamLoad> {
  const origin = await checkWamOrigin(url, options.approved ?? isOriginApproved);
  if (!origin.ok) return { error: origin.error };
  let groupId: string;
  try {
    groupId = await initializeWamHost(context);
  } catch (error) {
    return { error: `The web plug-in host could not start: ${message(error)}` };
  }
  let exported: unknown;
  try {
    const module = await (options.importModule ?? ((address) => import(/* @vite-ignore */ address)))(url);
    exported = readRecord(module)?.default;
  } catch (error) {
    return { error: `Could not load ${url}: ${message(error)}` };
  }
  if (!isConstructor(exported)) return { error: NOT_A_WAM };
  let created: unknown;
  try {
    created = await exported.createInstance(groupId, context, {});
  } catch (error) {
    return { error: `The plugin could not be created: ${message(error)}` };
  }
  const node = readRecord(created)?.audioNode;
  if (!(node instanceof AudioNode)) return { error: NO_AUDIO_NODE };
  const wam = created as WamInstanceObject;
  const described = await parameterDescriptions(wam.audioNode);
  const info = describe(url, wam, described, await latencyOf(wam.audioNode));
  return { info, instance: instanceOf(instanceId, context, info, described, wam.audioNode) };
}
