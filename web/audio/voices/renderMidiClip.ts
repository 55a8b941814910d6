/** A MIDI clip scheduled through a voice (or a plug-in's MIDI input) on an audio context. */
import { clipNoteEvents, type ClipNote, type ClipTiming } from './clipNotes.ts';
import { playDrum } from './drumKit.ts';
import { voicePreset } from './presets.ts';
import { playVoiceNote } from './voiceNote.ts';

/** A web instrument plug-in's MIDI input. */
export interface PluginSink {
  sendMidi(bytes: readonly number[], time: number): void;
  clearMidi?(): void;
}

export interface ClipRender extends ClipTiming {
  ctx: BaseAudioContext;
  dest: AudioNode;
  notes: readonly ClipNote[];
  /** The voice name (`resolveVoice`). */
  instrument: string;
  trackId: string;
  clipId: string;
  pluginSink?: PluginSink;
}

export interface ClipHandle {
  trackId: string;
  clipId: string;
  /** When the last sound ends. */
  endsAt: number;
  /** Stops at `at` (audio time); without it, at once. */
  stop(at?: number): void;
}

/** A plug-in is given this long after the last note-off to ring out. */
const PLUGIN_TAIL = 2.6;

/** Schedules a clip's notes from the play position on; null when nothing would sound. */
export function renderMidiClip(render: ClipRender): ClipHandle | null {
  const events = clipNoteEvents(render.notes, render);
  if (events.length === 0) return null;
  const { ctx, dest, trackId, clipId, pluginSink } = render;
  if (pluginSink) {
    const volume = Math.min(1, render.clipVolume ?? 1);
    for (const event of events) {
      const velocity = Math.max(1, Math.min(127, Math.round(event.velocity * volume)));
      pluginSink.sendMidi([0x90, event.pitch, velocity], event.at);
      pluginSink.sendMidi([0x80, event.pitch, 0], event.at + event.duration);
    }
    const endsAt = Math.max(...events.map((e) => e.at + e.duration)) + PLUGIN_TAIL;
    return {
      trackId,
      clipId,
      endsAt,
      stop(at) {
        const now = at ?? ctx.currentTime;
        if (at === undefined) pluginSink.clearMidi?.();
        for (const event of events) {
          const sounding = event.at + event.duration > now;
          if (!sounding || (at === undefined && pluginSink.clearMidi && event.at > now)) continue;
          pluginSink.sendMidi([0x80, event.pitch, 0], Math.max(now, event.at + 0.001));
        }
      },
    };
  }
  const drums = render.instrument === 'drums';
  const sources: AudioNode[] = [];
  let endsAt = 0;
  for (const event of events) {
    const played = drums
      ? playDrum(ctx, dest, event.pitch, event.gain, event.at)
      : playVoiceNote(ctx, dest, render.instrument, event.pitch, event.gain, event.at, event.duration);
    sources.push(...played.nodes);
    endsAt = Math.max(endsAt, played.endsAt);
  }
  return {
    trackId,
    clipId,
    endsAt,
    stop(at) {
      for (const node of sources) {
        if (!(node instanceof AudioScheduledSourceNode)) continue;
        try {
          node.stop(at !== undefined && at < endsAt ? at : undefined);
        } catch {
          // Not started, or stopped already.
        }
        if (at === undefined) node.disconnect();
      }
    },
  };
}

/** Renders a clip alone into a buffer, through an OfflineAudioContext, with its release tail. */
export async function renderMidiClipOffline(
  notes: readonly ClipNote[],
  instrument: string,
  timing: Omit<ClipTiming, 'startTime' | 'audioAnchor'>,
  options: { sampleRate?: number; channels?: number } = {},
): Promise<AudioBuffer | null> {
  const sampleRate = options.sampleRate ?? 48_000;
  const probe = clipNoteEvents(notes, { ...timing, startTime: timing.clipStartTime, audioAnchor: 0 });
  if (probe.length === 0) return null;
  const tail = instrument === 'drums' ? 1.5 : voicePreset(instrument).envelope.release + 4;
  const seconds = Math.max(...probe.map((e) => e.at + e.duration)) + tail;
  const ctx = new OfflineAudioContext({
    numberOfChannels: options.channels ?? 2,
    length: Math.ceil(seconds * sampleRate),
    sampleRate,
  });
  renderMidiClip({
    ...timing,
    ctx,
    dest: ctx.destination,
    notes,
    instrument,
    startTime: timing.clipStartTime,
    audioAnchor: 0,
    trackId: '',
    clipId: '',
  });
  return ctx.startRendering();
}
