/** A note played live (a key held down): it sounds until released, with the voice's own release. */
import { playDrum } from './drumKit.ts';
import { FLOOR } from './envelope.ts';
import { isVoiceName, voicePreset } from './presets.ts';
import { playVoiceNote } from './voiceNote.ts';

export interface LiveVoice {
  pitch: number;
  startedAt: number;
  /** When it will be silent: the voice's own end, or its release's end once released. */
  silentAt: number;
  released: boolean;
  release(at: number): void;
  kill(): void;
  bend(cents: number, at: number): void;
}

/** A held note sounds as a note of this length, so its envelope holds at sustain until released. */
const HELD_SECONDS = 300;

export function startLiveVoice(options: {
  ctx: BaseAudioContext;
  dest: AudioNode;
  instrument: string;
  pitch: number;
  velocity: number;
  at: number;
  gain?: number;
  bendCents?: number;
}): LiveVoice | null {
  const { ctx, dest, pitch, velocity, at } = options;
  if (!(velocity > 0) || !Number.isFinite(pitch) || !Number.isFinite(at)) return null;
  const instrument = isVoiceName(options.instrument) ? options.instrument : 'keys';
  const gain = Math.min(4, Math.max(0, options.gain ?? 1)) * (Math.min(127, velocity) / 127) ** 2;
  const stage = new GainNode(ctx, { gain: 1 });
  stage.connect(dest);
  const drums = instrument === 'drums';
  const played = drums
    ? { ...playDrum(ctx, stage, pitch, gain, at), bend: () => {} }
    : playVoiceNote(ctx, stage, instrument, pitch, gain, at, HELD_SECONDS);
  if (options.bendCents) played.bend(options.bendCents, at);
  const sources = played.nodes.filter(
    (node): node is AudioScheduledSourceNode => node instanceof AudioScheduledSourceNode,
  );
  let ended = 0;
  for (const source of sources) {
    source.addEventListener('ended', () => {
      if (++ended === sources.length) for (const node of [...played.nodes, stage]) node.disconnect();
    });
  }
  const stopAll = (time?: number) => {
    for (const source of sources) {
      try {
        source.stop(time);
      } catch {
        // Stopped already.
      }
    }
  };
  const voice: LiveVoice = {
    pitch,
    startedAt: at,
    silentAt: played.endsAt,
    released: drums,
    release(releaseAt) {
      if (voice.released) return;
      voice.released = true;
      const preset = voicePreset(instrument);
      const from = Math.max(releaseAt, at + (preset.envelope.struck?.minRing ?? 0), ctx.currentTime);
      const end = from + Math.max(0.012, preset.envelope.release);
      stage.gain.setValueAtTime(1, from);
      stage.gain.exponentialRampToValueAtTime(FLOOR, end);
      stage.gain.setValueAtTime(0, end);
      stopAll(end + 0.02);
      voice.silentAt = Math.min(end + 0.02, voice.silentAt);
    },
    kill() {
      voice.released = true;
      stopAll();
      voice.silentAt = ctx.currentTime;
    },
    bend(cents, bendAt) {
      played.bend(cents, bendAt);
    },
  };
  return voice;
}
