/**
 * The `ai_generations` table as the Generate page, the library, the dashboard and the shared-track
 * page read it (the backend writes the rows), and the rules for what a row shows: when it counts
 * as completed or failed, its title, numbers and texts.
 */
import { readFinite, readRecord, readString, readText, type Fields } from '../readers';
import { backendClient } from './client';
import { rowOf, rowsOf } from './rows';

export interface GenerationRow {
  id: string;
  requestId: string | null;
  type: string;
  model: string | null;
  prompt: string;
  status: string;
  resultUrl: string | null;
  errorMessage: string | null;
  metadata: Fields;
  createdAt: string;
}

export type GenerationState = 'completed' | 'failed' | 'unknown';

const COLUMNS = 'id, request_id, type, model, prompt, status, result_url, error_message, metadata, created_at';
export const GENERATION_TYPES = ['music', 'sound-effects'] as const;
const UNTITLED = 'Untitled generation';
const TITLE_CHARACTERS = 60;

export function readGenerationRow(row: Fields): GenerationRow {
  return {
    id: readString(row.id) ?? '',
    requestId: readText(row.request_id) ?? null,
    type: readString(row.type) ?? '',
    model: readText(row.model) ?? null,
    prompt: readString(row.prompt) ?? '',
    status: readString(row.status) ?? '',
    resultUrl: readText(row.result_url) ?? null,
    errorMessage: readText(row.error_message) ?? null,
    metadata: readRecord(row.metadata) ?? {},
    createdAt: readString(row.created_at) ?? '',
  };
}

/** "completed" needs the audio's address too; anything but "completed" or "failed" is still unknown. */
export function generationState(row: Pick<GenerationRow, 'status' | 'resultUrl'>): GenerationState {
  if (row.status === 'completed' && row.resultUrl) return 'completed';
  return row.status === 'failed' ? 'failed' : 'unknown';
}

const positive = (value: unknown) => {
  const number = readFinite(value);
  return number !== undefined && number > 0 ? number : undefined;
};
const trimmedText = (value: unknown) => readText(value)?.trim();

/** What a generation shows: its title, and the descriptive fields it has. */
export function generationDisplay(row: Pick<GenerationRow, 'prompt' | 'metadata'>) {
  const { metadata } = row;
  return {
    title: trimmedText(metadata.title) ?? (row.prompt.trim() ? row.prompt.slice(0, TITLE_CHARACTERS) : UNTITLED),
    duration: positive(metadata.duration),
    bpm: positive(metadata.bpm),
    key: trimmedText(metadata.key),
    genre: trimmedText(metadata.genre),
    mood: trimmedText(metadata.mood),
    cover: trimmedText(metadata.thumbnail_url),
    /** Made by the local generator on this computer rather than the hosted service. */
    isLocal: metadata.isDemo === true,
  };
}

/** The user's row for this request id, if the backend has written one; one query, aborted by `signal`. */
export async function generationByRequestId(
  userId: string,
  requestId: string,
  signal: AbortSignal,
): Promise<GenerationRow | null> {
  const query = backendClient()
    .from('ai_generations')
    .select(COLUMNS)
    .eq('user_id', userId)
    .eq('request_id', requestId)
    .limit(1)
    .abortSignal(signal)
    .maybeSingle();
  return rowOf(await query, readGenerationRow);
}

/** The user's newest completed music and sound-effect generations with audio, newest first. */
export async function recentGenerations(userId: string, limit = 12): Promise<GenerationRow[]> {
  const query = backendClient()
    .from('ai_generations')
    .select(COLUMNS)
    .eq('user_id', userId)
    .eq('status', 'completed')
    .in('type', [...GENERATION_TYPES])
    .not('result_url', 'is', null)
    .order('created_at', { ascending: false })
    .limit(limit);
  return rowsOf(await query, readGenerationRow);
}

export const GENERATED_AUDIO_BUCKET = 'audio';

/**
 * Stores audio that arrived only inline under "generated/<user id>/<now>-<random id>.<mp3 or wav>"
 * in the "audio" bucket; answers the stored public address (never a signed one). Throws the
 * backend's reason.
 */
export async function uploadGeneratedAudio(userId: string, blob: Blob): Promise<string> {
  const extension = /wav/i.test(blob.type) ? 'wav' : 'mp3';
  const path = `generated/${userId}/${Date.now()}-${crypto.randomUUID()}.${extension}`;
  const bucket = backendClient().storage.from(GENERATED_AUDIO_BUCKET);
  const { error } = await bucket.upload(path, blob, { contentType: blob.type || 'audio/mpeg', upsert: false });
  if (error) throw new Error(error.message);
  return bucket.getPublicUrl(path).data.publicUrl;
}

/** How many generations with a stored result the user has, counted by the backend without reading rows. */
export async function countGenerations(userId: string): Promise<number> {
  const { count, error } = await backendClient()
    .from('ai_generations')
    .select('id', { count: 'exact', head: true })
    .eq('user_id', userId)
    .not('result_url', 'is', null);
  if (error) throw error;
  return count ?? 0;
}

/** A published, completed generation (readable signed out), or null. */
export async function publicGeneration(id: string): Promise<GenerationRow | null> {
  const query = backendClient()
    .from('ai_generations')
    .select(COLUMNS)
    .eq('id', id)
    .eq('is_public', true)
    .eq('status', 'completed')
    .maybeSingle();
  return rowOf(await query, readGenerationRow);
}
