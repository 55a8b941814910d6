// The background worker of the phase-vocoder fallback: shifts every channel of a request and
// transfers the results back.
import { phaseVocoderShift } from './phaseVocoder';

export interface VocoderRequest {
  id: number;
  semitones: number;
  channels: Float32Array[];
}

export type VocoderReply =
  { id: number; ok: true; channels: Float32Array[] } | { id: number; ok: false; error: string };

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<VocoderRequest>) => void) | null;
  postMessage(message: VocoderReply, transfer?: Transferable[]): void;
};

scope.onmessage = ({ data }: MessageEvent<VocoderRequest>) => {
  try {
    const channels = data.channels.map((channel) => phaseVocoderShift(channel, data.semitones));
    const reply: VocoderReply = { id: data.id, ok: true, channels };
    scope.postMessage(
      reply,
      channels.map((channel) => channel.buffer),
    );
  } catch (error) {
    const reply: VocoderReply = {
      id: data.id,
      ok: false,
      error: error instanceof Error ? error.message : String(error),
    };
    scope.postMessage(reply);
  }
};
