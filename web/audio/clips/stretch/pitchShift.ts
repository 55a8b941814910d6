/**
 * Pitch shift of a clip buffer, length kept: Signalsmith Stretch when it can run, else the phase
 * vocoder on one shared background worker (the channel arrays transferred, not copied), else the
 * vocoder on this thread one channel at a time, yielding between channels.
 */
import { clamp } from '../../math';
import { warnOnce } from '../../warnOnce';
import { pcmLength, type PcmBuffer } from '../pcm';
import { PITCH_LIMIT_SEMITONES } from '../types';
import { phaseVocoderShift } from './phaseVocoder';
import { stretchOffline } from './signalsmith';
import type { VocoderReply, VocoderRequest } from './vocoderWorker';

interface Pending {
  resolve: (channels: Float32Array[]) => void;
  reject: (error: Error) => void;
}

let worker: Worker | null = null;
let nextId = 0;
const pending = new Map<number, Pending>();

function discardWorker(error: Error): void {
  worker?.terminate();
  worker = null;
  for (const request of pending.values()) request.reject(error);
  pending.clear();
}

/** The shared worker, started on first use; null where workers cannot run. */
function vocoderWorker(): Worker | null {
  if (worker) return worker;
  if (typeof Worker === 'undefined') return null;
  try {
    worker = new Worker(new URL('./vocoderWorker.ts', import.meta.url), { type: 'module' });
  } catch {
    return null;
  }
  worker.onmessage = ({ data }: MessageEvent<VocoderReply>) => {
    const request = pending.get(data.id);
    pending.delete(data.id);
    if (data.ok) request?.resolve(data.channels);
    else request?.reject(new Error(data.error));
  };
  worker.onerror = (event) => discardWorker(new Error(event.message || 'pitch-shift worker failed'));
  return worker;
}

function shiftOnWorker(target: Worker, channels: Float32Array[], semitones: number): Promise<Float32Array[]> {
  const id = nextId++;
  const copies = channels.map((channel) => channel.slice());
  return new Promise((resolve, reject) => {
    pending.set(id, { resolve, reject });
    const request: VocoderRequest = { id, semitones, channels: copies };
    target.postMessage(
      request,
      copies.map((channel) => channel.buffer),
    );
  });
}

async function shiftOnThisThread(channels: Float32Array[], semitones: number): Promise<Float32Array[]> {
  warnOnce('pitchShift:main', 'pitchShift: falling back to main thread');
  const shifted: Float32Array[] = [];
  for (const channel of channels) {
    shifted.push(phaseVocoderShift(channel, semitones));
    await new Promise((resolve) => setTimeout(resolve, 0));
  }
  return shifted;
}

/** The phase-vocoder path on its own, for the fallback and for comparing the two paths. */
export async function vocoderShift(buffer: PcmBuffer, semitones: number): Promise<PcmBuffer> {
  const target = vocoderWorker();
  const channels = target
    ? await shiftOnWorker(target, buffer.channels, semitones)
    : await shiftOnThisThread(buffer.channels, semitones);
  return { sampleRate: buffer.sampleRate, channels };
}

/** The buffer `semitones` higher (clamped to ±24), same length; the same buffer at 0 or when empty. */
export async function pitchShift(buffer: PcmBuffer, semitones: number): Promise<PcmBuffer> {
  const shift = clamp(semitones, -PITCH_LIMIT_SEMITONES, PITCH_LIMIT_SEMITONES);
  if (shift === 0 || pcmLength(buffer) === 0) return buffer;
  try {
    return await stretchOffline(buffer, { rate: 1, semitones: shift, formantCompensation: true });
  } catch {
    warnOnce('pitchShift:signalsmith', 'pitchShift: Signalsmith path unavailable, using phase vocoder');
    return vocoderShift(buffer, shift);
  }
}
