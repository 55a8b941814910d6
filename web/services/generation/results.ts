/**
 * What is done with a finished generation: its playable address, its download name, saving it to
 * the library and the record that hands it to the studio. Outcomes are returned; the page tells
 * the user.
 */
import { currentSession } from '../backend';
import { uploadGeneratedAudio } from '../backend/generations';
import { insertSound } from '../backend/library';
import type { GenerationReply } from './invokeGeneration';

export const RESULT_MESSAGES = {
  noAudio: 'No audio in response',
  signIn: 'You must be logged in to save sounds',
  uploading: 'Uploading audio to storage...',
  published: 'Published to Discover — anyone can find and play this',
  savedPrivately: 'Saved privately to your library',
  saveFailed: 'Failed to save to library',
} as const;

const DEFAULT_MIME = 'audio/mpeg';

/** The audio's address before signing: the stored address, or a data address of inline audio. */
export function resultAddress(reply: GenerationReply): string | null {
  if (reply.audioUrl) return reply.audioUrl;
  if (reply.audioContent) return `data:${reply.mimeType || DEFAULT_MIME};base64,${reply.audioContent}`;
  return null;
}

const EXTENSION_BY_TYPE: Record<string, string> = {
  'audio/mpeg': 'mp3',
  'audio/mp3': 'mp3',
  'audio/wav': 'wav',
  'audio/x-wav': 'wav',
  'audio/wave': 'wav',
  'audio/ogg': 'ogg',
  'audio/flac': 'flac',
};

function extensionOf(address: string): string {
  const dataType = /^data:([^;,]+)/i.exec(address)?.[1];
  if (dataType) return EXTENSION_BY_TYPE[dataType.toLowerCase()] ?? 'mp3';
  let path: string;
  try {
    path = new URL(address).pathname;
  } catch {
    path = address.split(/[?#]/)[0] ?? '';
  }
  return /\.(mp3|wav|ogg|flac)$/i.exec(path)?.[1]?.toLowerCase() ?? 'mp3';
}

/** "<first 40 characters of the prompt, unsafe characters as ->.<extension from the address>". */
export function downloadName(prompt: string, address: string): string {
  const stem = prompt.trim().slice(0, 40) || 'generated-audio';
  return `${stem.replace(/[\\/:*?"<>|]+/g, '-')}.${extensionOf(address)}`;
}

/** A generation as the library and the studio need it. */
export interface FinishedGeneration {
  /** The stored address when there is one, else a data or object address of the audio. */
  address: string;
  prompt: string;
  title?: string;
  genre?: string;
  mood?: string;
  bpm?: number;
  key?: string;
  duration?: number;
}

export type SaveOutcome =
  { ok: true; message: string; soundId: string } | { ok: false; message: string; detail?: string };

const isInlineAddress = (address: string) => /^(data|blob):/i.test(address);

/**
 * Adds the generation to the user's sounds. Audio that exists only in this tab is uploaded first
 * (`onUploading` is told); the row keeps the stored, unsigned address, which never expires.
 */
export async function saveToLibrary(
  generation: FinishedGeneration,
  isPublic: boolean,
  onUploading: () => void = () => undefined,
): Promise<SaveOutcome> {
  const userId = (await currentSession().catch(() => null))?.user.id;
  if (!userId) return { ok: false, message: RESULT_MESSAGES.signIn };
  try {
    let fileUrl = generation.address;
    if (isInlineAddress(fileUrl)) {
      onUploading();
      fileUrl = await uploadGeneratedAudio(userId, await (await fetch(fileUrl)).blob());
    }
    const prompt = generation.prompt.trim();
    const { id: soundId } = await insertSound({
      title: generation.title?.trim() || prompt || 'Generated Audio',
      description: `AI-generated audio: ${prompt}`,
      file_url: fileUrl,
      genre: generation.genre || null,
      bpm: generation.bpm ?? null,
      key: generation.key || null,
      duration: generation.duration ?? null,
      tags: [generation.genre, generation.mood].filter((tag): tag is string => Boolean(tag)),
      is_public: isPublic,
      created_by: userId,
    });
    return { ok: true, soundId, message: isPublic ? RESULT_MESSAGES.published : RESULT_MESSAGES.savedPrivately };
  } catch (error) {
    return {
      ok: false,
      message: RESULT_MESSAGES.saveFailed,
      detail: error instanceof Error ? error.message : String(error),
    };
  }
}

/** The record the studio turns into an audio track with one clip. */
export interface PendingStudioTrack {
  audioUrl: string;
  name: string;
  bpm?: number;
  key?: string;
  genre?: string;
  mood?: string;
  duration?: number;
  addedAt: number;
}

export const PENDING_STUDIO_TRACK_KEY = 'pendingStudioTrack';
const STUDIO_NAME_CHARACTERS = 40;

export function studioTrackRecord(generation: FinishedGeneration, now = Date.now()): PendingStudioTrack {
  const prompt = generation.prompt.trim();
  const name = prompt.length > STUDIO_NAME_CHARACTERS ? `${prompt.slice(0, STUDIO_NAME_CHARACTERS)}…` : prompt;
  const { bpm, key, genre, mood, duration } = generation;
  return { audioUrl: generation.address, name, bpm, key, genre, mood, duration, addedAt: now };
}
