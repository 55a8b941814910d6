/** The picture of each kind of effect, in cards and in the picker. */
import {
  Activity,
  AudioLines,
  Blend,
  ChartNoAxesColumn,
  Crosshair,
  Clock,
  Flame,
  Gauge,
  Music2,
  Orbit,
  Shrink,
  SlidersHorizontal,
  Sparkles,
  Waves,
  Wrench,
  type LucideIcon,
} from 'lucide-react';
import type { EffectIcon } from '../../../audio/effects/effectRegistry';

export const EFFECT_ICONS: Record<EffectIcon, LucideIcon> = {
  reverb: Waves,
  delay: Clock,
  eq: SlidersHorizontal,
  filter: AudioLines,
  compressor: Shrink,
  gate: Gauge,
  modulation: Orbit,
  distortion: Flame,
  repair: Sparkles,
  pitch: Music2,
  utility: Wrench,
  stereo: Blend,
  spectrum: ChartNoAxesColumn,
  phase: Activity,
  tuner: Crosshair,
};
