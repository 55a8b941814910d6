/** A MIDI clip scheduled through a voice (or a plug-in's MIDI input) on an audio context. */
import { clipNoteEvents, type ClipNote, type ClipTiming, type NoteEvent } from './clipNotes.ts';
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

/** One note through the voice: the drum of its pitch on "drums", else a note of its length. */
function playEvent(ctx: BaseAudioContext, dest: AudioNode, instrument: string, event: NoteEvent) {
  return instrument === 'drums'
    ? playDrum(ctx, dest, event.pitch, event.gain, event.at)
    : playVoiceNote(ctx, dest, instrument, event.pitch, event.gain, event.at, event.duration);
}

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
  const sources: AudioNode[] = [];
  let endsAt = 0;
  for (const event of events) {
    const played = playEvent(ctx, dest, render.instrument, event);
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

/** How far ahead of the render an offline render builds the notes it is about to reach. */
const OFFLINE_AHEAD_SECONDS = 1;

/**
 * Renders a clip alone into a buffer, through an OfflineAudioContext, with its release tail. Notes
 * are built a second ahead of the render (it pauses to build them), as a live scheduler builds them
 * ahead of the playhead: a graph holding every note of a long clip at once renders many times slower.
 */
export async function renderMidiClipOffline(
  notes: readonly ClipNote[],
  instrument: string,
  timing: Omit<ClipTiming, 'startTime' | 'audioAnchor'>,
  options: { sampleRate?: number; channels?: number } = {},
): Promise<AudioBuffer | null> {
  const sampleRate = options.sampleRate ?? 48_000;
  const events = clipNoteEvents(notes, { ...timing, startTime: timing.clipStartTime, audioAnchor: 0 });
  if (events.length === 0) return null;
  const tail = instrument === 'drums' ? 1.5 : voicePreset(instrument).envelope.release + 4;
  const seconds = Math.max(...events.map((e) => e.at + e.duration)) + tail;
  const ctx = new OfflineAudioContext({
    numberOfChannels: options.channels ?? 2,
    length: Math.ceil(seconds * sampleRate),
    sampleRate,
  });
  const quantum = 128 / sampleRate;
  const batches = new Map<number, NoteEvent[]>();
  for (const event of events) {
    const batch = Math.floor(event.at / OFFLINE_AHEAD_SECONDS);
    batches.set(batch, [...(batches.get(batch) ?? []), event]);
  }
  for (const [batch, due] of batches) {
    const build = () => due.forEach((event) => playEvent(ctx, ctx.destination, instrument, event));
    // The first batch is built before the render starts; each later one when the render is a second short of it.
    const at = Math.floor(((batch - 1) * OFFLINE_AHEAD_SECONDS) / quantum) * quantum;
    if (batch === 0 || at <= 0) build();
    else
      void ctx.suspend(at).then(() => {
        build();
        return ctx.resume();
      });
  }
  return ctx.startRendering();
}
