import { dbToGain } from '../decibels.ts';
import { clamp } from '../math.ts';

/** Level of a key signal below which it counts as silence. */
const SILENT_RMS = 1e-6;
const SILENT_DB = -120;
const MIN_RAMP_SECONDS = 0.008;

export interface DuckerSettings {
  thresholdDb: number;
  ratio: number;
  attack: number;
  release: number;
}

/** The ducker's settings from an insert's parameters, with its own defaults and floors. */
export function duckerSettings(parameters: Readonly<Record<string, unknown>>): DuckerSettings {
  const read = (name: string, fallback: number) => {
    const value = parameters[name];
    return typeof value === 'number' && Number.isFinite(value) ? value : fallback;
  };
  return {
    thresholdDb: read('threshold', -20),
    ratio: Math.max(1, read('ratio', 4)),
    attack: Math.max(0.001, read('attack', 0.01)),
    release: Math.max(0.005, read('release', 0.15)),
  };
}

/** The key's level in dB from the RMS of one read; silence reads −120 dB. */
export function keyLevelDb(rms: number): number {
  return rms <= SILENT_RMS ? SILENT_DB : 20 * Math.log10(rms);
}

/** Gain reduction in dB: (level − threshold)(1 − 1/ratio) above the threshold, else none. */
export function gainReductionDb(levelDb: number, thresholdDb: number, ratio: number): number {
  const over = levelDb - thresholdDb;
  return over > 0 ? over * (1 - 1 / ratio) : 0;
}

/** Seconds a move to `target` takes: the attack when ducking deeper, the release when letting go. */
export function duckRampSeconds(target: number, previousTarget: number, settings: DuckerSettings): number {
  return Math.max(MIN_RAMP_SECONDS, target < previousTarget ? settings.attack : settings.release);
}

function rmsOf(samples: Float32Array): number {
  let sum = 0;
  for (const sample of samples) sum += sample * sample;
  return Math.sqrt(sum / Math.max(1, samples.length));
}

/**
 * A gain that ducks whatever passes through it by the level of another track's output (the key):
 * on every display frame it reads the key, works out the gain reduction and ramps to it.
 */
export class SidechainDucker {
  readonly node: GainNode;
  private readonly analyser: AnalyserNode | undefined;
  private readonly samples = new Float32Array(256);
  private previousTarget = 1;
  private frame: number | undefined;

  constructor(
    private readonly audio: BaseAudioContext,
    private readonly key: AudioNode,
    private readonly settings: DuckerSettings,
  ) {
    this.node = new GainNode(audio, { gain: 1 });
    try {
      this.analyser = new AnalyserNode(audio, { fftSize: 256, smoothingTimeConstant: 0.2 });
      key.connect(this.analyser);
    } catch {
      // Without an analyser the ducker is a plain unity gain.
      this.analyser = undefined;
      return;
    }
    this.frame = requestAnimationFrame(this.tick);
  }

  private readonly tick = () => {
    this.frame = requestAnimationFrame(this.tick);
    this.analyser!.getFloatTimeDomainData(this.samples);
    const { thresholdDb, ratio } = this.settings;
    const target = dbToGain(-gainReductionDb(keyLevelDb(rmsOf(this.samples)), thresholdDb, ratio));
    const now = this.audio.currentTime;
    const gain = this.node.gain;
    gain.cancelScheduledValues(now);
    gain.setValueAtTime(clamp(gain.value, 0, 1), now);
    gain.linearRampToValueAtTime(target, now + duckRampSeconds(target, this.previousTarget, this.settings));
    this.previousTarget = target;
  };

  dispose(): void {
    if (this.frame !== undefined) cancelAnimationFrame(this.frame);
    this.frame = undefined;
    if (this.analyser) this.key.disconnect(this.analyser);
    this.node.disconnect();
  }
}
