/** The `sounds` table: the user's sound library, as the signed-in user writes it. */
import { backendClient } from './client';

export interface NewSound {
  title: string;
  description: string;
  file_url: string;
  genre: string | null;
  bpm: number | null;
  key: string | null;
  duration: number | null;
  tags: string[];
  is_public: boolean;
  created_by: string;
}

/** Adds a sound (free, not featured); answers its id. Throws the backend's error. */
export async function insertSound(sound: NewSound): Promise<string> {
  const { data, error } = await backendClient()
    .from('sounds')
    .insert({ ...sound, is_free: true, is_featured: false, like_count: 0, download_count: 0 })
    .select('id')
    .single();
  if (error) throw error;
  return String((data as { id: unknown }).id);
}
