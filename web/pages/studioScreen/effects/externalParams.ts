/** How an external insert's editor shows each plug-in parameter, from its catalogue entry. */
import { clamp } from '../../../audio/math';
import type { ParamInfo } from '../../../services/native/pluginRecords';

export interface ExternalParamControl {
  label: string;
  /** Null for an unbounded parameter, edited as a plain number. */
  range: { min: number; max: number; step: number } | null;
  format: (value: number) => string;
}

export function externalParamControl(param: ParamInfo): ExternalParamControl {
  const label = param.module ? `${param.module} / ${param.name}` : param.name;
  const span = param.max - param.min;
  const decimals = param.stepped ? 0 : span >= 1000 ? 0 : span >= 10 ? 1 : 3;
  return {
    label,
    range: param.unbounded ? null : { min: param.min, max: param.max, step: param.stepped ? 1 : span / 1000 },
    format: (value) => value.toFixed(decimals),
  };
}

/** The stored value, clamped into range unless unbounded; the default when none is stored. */
export function externalParamValue(param: ParamInfo, stored: unknown): number {
  const value = typeof stored === 'number' && Number.isFinite(stored) ? stored : param.default;
  return param.unbounded ? value : clamp(value, param.min, param.max);
}
