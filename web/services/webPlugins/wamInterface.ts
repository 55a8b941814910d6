/**
 * The parts of the published Web Audio Modules interface this host uses, and the one reader that
 * turns a module's parameter description into the catalogue's parameter record. A module is code
 * from elsewhere: everything it hands back is `unknown` until read here.
 */
import { normalizeParam, type ParamInfo } from '../native/pluginRecords';
import { readFinite, readRecord, readString, readText } from '../readers';

/** A module's default export: the class whose static `createInstance` makes an instance. */
export interface WamConstructor {
  createInstance(groupId: string, context: BaseAudioContext, initialState?: unknown): Promise<unknown>;
}

/** What a module says about itself. */
export interface WamDescriptor {
  name?: string;
  vendor?: string;
  version?: string;
  keywords?: string[];
  isInstrument?: boolean;
  hasAudioInput?: boolean;
}

export interface WamParameterValue {
  id: string;
  value: number;
  normalized: boolean;
}

/** The audio node of an instance: an AudioNode with the module's parameter and event methods. */
export interface WamNode extends AudioNode {
  getParameterInfo?(...ids: string[]): Promise<Record<string, unknown>>;
  getParameterValues?(normalized: boolean, ...ids: string[]): Promise<Record<string, unknown>>;
  setParameterValues?(values: Record<string, WamParameterValue>): Promise<void>;
  getCompensationDelay?(): number | Promise<number>;
  scheduleEvents?(...events: unknown[]): void;
  clearEvents?(): void;
  destroy?(): void;
}

export interface WamInstanceObject {
  audioNode: WamNode;
  descriptor?: WamDescriptor;
}

/** "Filter/Cutoff_Freq" → module "Filter", name "Cutoff Freq"; deeper paths join with " / ". */
function splitLabel(label: string): { module: string; name: string } {
  const segments = label.split('/');
  const last = segments.pop() ?? label;
  return { module: segments.join(' / '), name: last.replaceAll('_', ' ') };
}

/**
 * A module's parameter description as the catalogue keeps it, or nothing when it cannot be one:
 * an id is required, min and max must be finite with max above min. Choices and switches are
 * stepped; a parameter spanning more than 10⁹ is unbounded and keeps its default as given,
 * any other has its default clamped into range.
 */
export function toExternalParam(description: unknown): ParamInfo | undefined {
  const param = readRecord(description);
  const id = param && readText(param.id);
  const min = param && readFinite(param.minValue);
  const max = param && readFinite(param.maxValue);
  if (!param || id === undefined || min === undefined || max === undefined || !(max > min)) return undefined;
  const { module, name } = splitLabel(readText(param.label) ?? id);
  const type = readString(param.type);
  return normalizeParam({
    id,
    name,
    module,
    min,
    max,
    default: readFinite(param.defaultValue) ?? min,
    stepped: type === 'choice' || type === 'boolean',
  });
}
