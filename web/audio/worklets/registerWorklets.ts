// Adds every audio-worklet processor module to an audio context, once per context. Each module is
// bundled by Vite into one self-contained file with an absolute address, which loads the same from
// the development server and from the desktop shell's app://localhost/.
import autotune from './autotune-processor.ts?worker&url';
import beatRepeat from './beat-repeat-processor.ts?worker&url';
import bitcrush from './bitcrush-processor.ts?worker&url';
import dyneqDetector from './dyneq-detector-processor.ts?worker&url';
import expander from './expander-processor.ts?worker&url';
import freqShift from './freq-shift-processor.ts?worker&url';
import gate from './gate-processor.ts?worker&url';
import loudnessTap from './loudness-tap-processor.ts?worker&url';
import pitchShift from './pitch-shift-processor.ts?worker&url';
import reverb from './reverb-processor.ts?worker&url';
import spectralGate from './spectral-gate-processor.ts?worker&url';
import transient from './transient-processor.ts?worker&url';

export const WORKLET_MODULE_URLS: readonly string[] = [
  gate,
  expander,
  transient,
  dyneqDetector,
  bitcrush,
  freqShift,
  beatRepeat,
  pitchShift,
  spectralGate,
  reverb,
  autotune,
  loudnessTap,
];

const registrations = new WeakMap<BaseAudioContext, Promise<boolean>>();

/**
 * Resolves true once every processor is available in the context. On failure it logs a warning,
 * forgets the context so that a later call retries, and resolves false: effect builders then take
 * their node-graph fallbacks.
 */
export function registerWorklets(context: BaseAudioContext): Promise<boolean> {
  const known = registrations.get(context);
  if (known) return known;
  const attempt = Promise.all(WORKLET_MODULE_URLS.map((url) => context.audioWorklet.addModule(url))).then(
    () => true,
    (error: unknown) => {
      registrations.delete(context);
      console.warn('AudioWorklet registration failed, falling back to ScriptProcessor:', error);
      return false;
    },
  );
  registrations.set(context, attempt);
  return attempt;
}
