/**
 * Reading `ai_generations` rows for the library, the dashboard and the shared-track page, with
 * the display rules every list of generations uses. Calls throw the backend's error.
 */
import { readFinite, readFlag, readRecord, readString, readText, type Fields } from '../readers';
import { backendClient } from './client';
import { rowOf, rowsOf } from './rows';

export interface GenerationRow {
  id: string;
  prompt: string;
  type: string;
  model: string | null;
  status: string;
  result_url: string | null;
  created_at: string;
  is_public: boolean;
  metadata: Fields;
}

const COLUMNS = 'id, prompt, type, model, status, result_url, created_at, is_public, metadata';

export function readGenerationRow(row: Fields): GenerationRow {
  return {
    id: readString(row.id) ?? '',
    prompt: readString(row.prompt) ?? '',
    type: readString(row.type) ?? '',
    model: readText(row.model) ?? null,
    status: readString(row.status) ?? '',
    result_url: readText(row.result_url) ?? null,
    created_at: readString(row.created_at) ?? '',
    is_public: readFlag(row.is_public),
    metadata: readRecord(row.metadata) ?? {},
  };
}

/** Generation types the library plays; "sound-effects" is what the Generate page writes for effects. */
const AUDIO_TYPES = new Set(['audio', 'music', 'sound', 'sound-effects', 'tts', 'voice', 'sfx']);

export function isAudioGeneration(row: Pick<GenerationRow, 'type'>): boolean {
  return AUDIO_TYPES.has(row.type.toLowerCase());
}

const positive = (value: unknown) => {
  const n = readFinite(value);
  return n !== undefined && n > 0 ? n : undefined;
};

/** What a generation shows: its title, cover and the musical facts its metadata holds. */
export function generationDisplay(row: Pick<GenerationRow, 'prompt' | 'metadata'>) {
  const { metadata } = row;
  return {
    title: readText(metadata.title) ?? (row.prompt.slice(0, 60) || 'Untitled generation'),
    duration: positive(metadata.duration),
    bpm: positive(metadata.bpm),
    key: readText(metadata.key),
    genre: readText(metadata.genre),
    cover: readText(metadata.thumbnail_url),
  };
}

/** The user's completed generations with a stored result and of an audio type, newest first, from the latest `read` rows. */
export async function recentGenerations(userId: string, read: number): Promise<GenerationRow[]> {
  const answer = await backendClient()
    .from('ai_generations')
    .select(COLUMNS)
    .eq('user_id', userId)
    .eq('status', 'completed')
    .not('result_url', 'is', null)
    .order('created_at', { ascending: false })
    .limit(read);
  return rowsOf(answer, readGenerationRow).filter(isAudioGeneration);
}

/** How many generations with a stored result the user has, counted by the backend. */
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
  const answer = await backendClient()
    .from('ai_generations')
    .select(COLUMNS)
    .eq('id', id)
    .eq('is_public', true)
    .eq('status', 'completed')
    .maybeSingle();
  return rowOf(answer, readGenerationRow);
}
