/**
 * The plug-in records the interface keeps, and the one reader that turns anything received from
 * the shell or read back from storage into them. Outside data is `unknown` until it passes here.
 */
import { readFinite, readRecord, readString, readStrings, readText } from '../readers';

export type PluginFormat = 'clap' | 'vst3' | 'au' | 'wam';

export interface PortInfo {
  name: string;
  channels: number;
  isMain: boolean;
}

export interface ParamInfo {
  id: string;
  name: string;
  module: string;
  min: number;
  max: number;
  default: number;
  unbounded: boolean;
  stepped: boolean;
  valueText?: string;
  minText?: string;
  maxText?: string;
  stepLabels?: string[];
}

export interface PluginInfo {
  uid: string;
  format: PluginFormat;
  path: string;
  pluginId: string;
  name: string;
  vendor: string;
  version: string;
  features: string[];
  audioInputs: number;
  audioOutputs: number;
  inputPorts: PortInfo[];
  outputPorts: PortInfo[];
  isInstrument: boolean;
  latencySamples: number;
  params: ParamInfo[];
}

export interface BundleProbe {
  path: string;
  format: PluginFormat;
  ok: boolean;
  error?: string;
  crashed: boolean;
  plugins: PluginInfo[];
}

export interface ScanReply {
  bundles: BundleProbe[];
  searched: string[];
}

/** Above this span a parameter is treated as unbounded and its default is not clamped. */
const UNBOUNDED_SPAN = 1_000_000_000;

const FORMATS: readonly PluginFormat[] = ['clap', 'vst3', 'au', 'wam'];

function count(value: unknown, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) && value >= 0 ? Math.floor(value) : fallback;
}

function format(value: unknown): PluginFormat | undefined {
  return FORMATS.find((known) => known === value);
}

function normalizeList<T>(value: unknown, normalizeItem: (item: unknown) => T | undefined): T[] {
  if (!Array.isArray(value)) return [];
  return value.map(normalizeItem).filter((item): item is T => item !== undefined);
}

export function normalizePorts(value: unknown, fallbackChannels: number): PortInfo[] {
  if (!Array.isArray(value)) {
    return fallbackChannels > 0 ? [{ name: 'Main', channels: fallbackChannels, isMain: true }] : [];
  }
  const ports = normalizeList(value, (item): PortInfo | undefined => {
    const port = readRecord(item);
    if (!port) return undefined;
    return { name: readString(port.name) ?? 'Port', channels: count(port.channels, 0), isMain: port.isMain === true };
  });
  const first = ports[0];
  if (first && !ports.some((port) => port.isMain)) first.isMain = true;
  return ports;
}

export function normalizeParam(value: unknown): ParamInfo | undefined {
  const param = readRecord(value);
  const id = param && readText(param.id);
  if (!param || id === undefined) return undefined;
  const min = readFinite(param.min) ?? 0;
  const max = readFinite(param.max) ?? 1;
  if (!(max > min)) return undefined;
  const unbounded = max - min > UNBOUNDED_SPAN;
  const given = readFinite(param.default);
  const defaultValue = unbounded ? (given ?? 0) : Math.min(max, Math.max(min, given ?? min));
  const result: ParamInfo = {
    id,
    name: readText(param.name) ?? id,
    module: readString(param.module) ?? '',
    min,
    max,
    default: defaultValue,
    unbounded,
    stepped: param.stepped === true,
  };
  const valueText = readText(param.valueText)?.trim();
  const minText = readText(param.minText)?.trim();
  const maxText = readText(param.maxText)?.trim();
  if (valueText !== undefined) result.valueText = valueText;
  if (minText !== undefined) result.minText = minText;
  if (maxText !== undefined) result.maxText = maxText;
  const stepLabels = readStrings(param.stepLabels);
  if (stepLabels.length > 0) result.stepLabels = stepLabels;
  return result;
}

export function normalizePlugin(value: unknown): PluginInfo | undefined {
  const plugin = readRecord(value);
  if (!plugin) return undefined;
  const pluginFormat = format(plugin.format);
  const pluginId = readText(plugin.pluginId);
  const path = readText(plugin.path);
  if (!pluginFormat || pluginId === undefined || path === undefined) return undefined;
  const audioInputs = count(plugin.audioInputs, 2);
  const audioOutputs = count(plugin.audioOutputs, 2);
  return {
    uid: readText(plugin.uid) ?? `${pluginFormat}:${path}:${pluginId}`,
    format: pluginFormat,
    path,
    pluginId,
    name: readText(plugin.name) ?? pluginId,
    vendor: readText(plugin.vendor) ?? 'Unknown',
    version: readString(plugin.version) ?? '',
    features: readStrings(plugin.features),
    audioInputs,
    audioOutputs,
    inputPorts: normalizePorts(plugin.inputPorts, audioInputs),
    outputPorts: normalizePorts(plugin.outputPorts, audioOutputs),
    isInstrument: typeof plugin.isInstrument === 'boolean' ? plugin.isInstrument : audioInputs === 0,
    latencySamples: count(plugin.latencySamples, 0),
    params: normalizeList(plugin.params, normalizeParam),
  };
}

export function normalizeBundle(value: unknown): BundleProbe | undefined {
  const bundle = readRecord(value);
  if (!bundle) return undefined;
  const result: BundleProbe = {
    path: readString(bundle.path) ?? '',
    format: format(bundle.format) ?? 'clap',
    ok: bundle.ok === true,
    crashed: bundle.crashed === true,
    plugins: normalizeList(bundle.plugins, normalizePlugin),
  };
  const error = readString(bundle.error);
  if (error !== undefined) result.error = error;
  return result;
}

/** Undefined when the reply is not a JSON object at all: the scan then fails as a whole. */
export function normalizeScanReply(value: unknown): ScanReply | undefined {
  const reply = readRecord(value);
  if (!reply) return undefined;
  return { bundles: normalizeList(reply.bundles, normalizeBundle), searched: readStrings(reply.searched) };
}
