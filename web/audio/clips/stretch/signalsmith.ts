/**
 * Offline pitch shift and time stretch through Signalsmith Stretch (a wasm AudioWorklet). The
 * module is imported on first use and kept; a failed import is forgotten, so the next call tries again.
 */
import type SignalsmithStretch from 'signalsmith-stretch';
import { pcmLength, type PcmBuffer } from '../pcm';

export interface StretchOptions {
  /** Input seconds per output second: the output lasts length/rate. */
  rate?: number;
  semitones?: number;
  tonalityHz?: number;
  formantCompensation?: boolean;
  formantSemitones?: number;
  formantBaseHz?: number;
}

/** Rendered past the output length so the stretcher's latency tail is inside the render. */
const TAIL_SECONDS = 0.25;

let loading: Promise<typeof SignalsmithStretch> | null = null;

function loadStretch(): Promise<typeof SignalsmithStretch> {
  loading ??= import('signalsmith-stretch').then(
    (module) => module.default,
    (error: unknown) => {
      loading = null;
      throw error;
    },
  );
  return loading;
}

/** Why Signalsmith Stretch cannot run in this environment, or null when it can. */
export function stretchUnavailable(): string | null {
  if (typeof OfflineAudioContext === 'undefined') return 'OfflineAudioContext unavailable.';
  if (typeof AudioWorkletNode === 'undefined') return 'AudioWorklet unavailable — Signalsmith Stretch cannot run here.';
  return null;
}

export function isNeutral(options: StretchOptions): boolean {
  return (options.rate ?? 1) === 1 && (options.semitones ?? 0) === 0 && (options.formantSemitones ?? 0) === 0;
}

/** The buffer rendered at `rate` and `semitones`; the same buffer when that changes nothing. */
export async function stretchOffline(buffer: PcmBuffer, options: StretchOptions): Promise<PcmBuffer> {
  const length = pcmLength(buffer);
  if (length === 0 || isNeutral(options)) return buffer;
  const unavailable = stretchUnavailable();
  if (unavailable) throw new Error(unavailable);
  const createStretch = await loadStretch();
  const { sampleRate } = buffer;
  const channels = buffer.channels.length;
  const rate = options.rate ?? 1;
  const outputLength = Math.max(1, Math.round(length / rate));
  const context = new OfflineAudioContext(channels, outputLength + Math.ceil(TAIL_SECONDS * sampleRate), sampleRate);
  const node = await createStretch(context, { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [channels] });
  await node.schedule({
    rate,
    semitones: options.semitones ?? 0,
    tonalityHz: options.tonalityHz ?? 8000,
    formantCompensation: options.formantCompensation ?? true,
    formantSemitones: options.formantSemitones ?? 0,
    formantBaseHz: options.formantBaseHz ?? 0,
  });
  await node.addBuffers(buffer.channels.map((channel) => channel.slice()));
  node.connect(context.destination);
  await node.start(0);
  const rendered = await context.startRendering();
  return {
    sampleRate,
    channels: Array.from({ length: channels }, (_, c) => rendered.getChannelData(c).slice(0, outputLength)),
  };
}
