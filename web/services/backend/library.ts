/**
 * The sound library: the `sounds` table with its likes and downloads, and the "audio" storage
 * bucket that uploads go to. Every call runs as the signed-in user under the row policies and
 * throws the backend's error; addresses come back as stored (the pages sign them for playing).
 */
import { readFinite, readFlag, readNumber, readString, readStrings, readText, type Fields } from '../readers';
import {
  DISCOVER_PAGE_SIZE,
  SOUND_SORTS,
  pageRange,
  searchFilter,
  type DiscoverFilters,
} from '../library/discoverFilters';
import { backendClient } from './client';
import { NotChangedError, changed, rowsOf } from './rows';

export const AUDIO_BUCKET = 'audio';

export interface SoundRow {
  id: string;
  title: string;
  description: string | null;
  artist: string | null;
  file_url: string;
  genre: string | null;
  tags: string[];
  bpm: number | null;
  key: string | null;
  /** Whole seconds. */
  duration: number | null;
  created_by: string;
  is_public: boolean;
  is_free: boolean;
  is_featured: boolean;
  like_count: number;
  download_count: number;
  created_at: string;
}

const COLUMNS =
  'id, title, description, artist, file_url, genre, tags, bpm, key, duration, created_by, is_public, is_free, is_featured, like_count, download_count, created_at';

/** Numeric columns may arrive as numbers or as decimal text. */
function columnNumber(value: unknown): number | null {
  const n = typeof value === 'string' && value.trim() !== '' ? Number(value) : value;
  return readFinite(n) ?? null;
}

export function readSoundRow(row: Fields): SoundRow {
  return {
    id: readString(row.id) ?? '',
    title: readString(row.title) ?? '',
    description: readText(row.description) ?? null,
    artist: readText(row.artist) ?? null,
    file_url: readString(row.file_url) ?? '',
    genre: readText(row.genre) ?? null,
    tags: readStrings(row.tags),
    bpm: columnNumber(row.bpm),
    key: readText(row.key) ?? null,
    duration: columnNumber(row.duration),
    created_by: readString(row.created_by) ?? '',
    is_public: readFlag(row.is_public),
    is_free: readFlag(row.is_free, true),
    is_featured: readFlag(row.is_featured),
    like_count: readNumber(row.like_count),
    download_count: readNumber(row.download_count),
    created_at: readString(row.created_at) ?? '',
  };
}

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

/** Library sounds have UUIDs; anything else is a generation never saved as a sound. */
export function isLibrarySoundId(id: string): boolean {
  return UUID.test(id);
}

export class NotALibrarySoundError extends Error {
  constructor() {
    super('This track is an AI generation that has not been saved to your library yet.');
    this.name = 'NotALibrarySoundError';
  }
}

function requireLibraryId(id: string): void {
  if (!isLibrarySoundId(id)) throw new NotALibrarySoundError();
}

const sounds = () => backendClient().from('sounds');

export interface SoundPage {
  sounds: SoundRow[];
  total: number;
}

/** Published sounds matching the filters, one page of them, with the total that match. */
export async function listPublicSounds(
  filters: DiscoverFilters,
  page = 0,
  size = DISCOVER_PAGE_SIZE,
): Promise<SoundPage> {
  let query = sounds().select(COLUMNS, { count: 'exact' }).eq('is_public', true);
  const search = searchFilter(filters.search);
  if (search) query = query.or(search);
  if (filters.genre) query = query.eq('genre', filters.genre);
  if (filters.tags?.length) query = query.overlaps('tags', filters.tags);
  if (filters.bpmRange) query = query.gte('bpm', filters.bpmRange[0]).lte('bpm', filters.bpmRange[1]);
  if (filters.durationRange) {
    query = query.gte('duration', filters.durationRange[0]).lte('duration', filters.durationRange[1]);
  }
  if (filters.isFree !== undefined) query = query.eq('is_free', filters.isFree);
  if (filters.isFeatured !== undefined) query = query.eq('is_featured', filters.isFeatured);
  const sort = SOUND_SORTS[filters.sortBy ?? 'newest'];
  const [from, to] = pageRange(page, size);
  const answer = await query
    .order(sort.column, { ascending: sort.ascending, nullsFirst: false })
    .order('id')
    .range(from, to);
  return { sounds: rowsOf(answer, readSoundRow), total: answer.count ?? 0 };
}

/** The user's own sounds, newest first. */
export async function listUserSounds(userId: string): Promise<SoundRow[]> {
  return rowsOf(
    await sounds().select(COLUMNS).eq('created_by', userId).order('created_at', { ascending: false }),
    readSoundRow,
  );
}

/** The rows for the UUIDs among `ids`, in the order of `ids`; other ids are dropped. */
export async function soundsByIds(ids: readonly string[]): Promise<SoundRow[]> {
  const wanted = ids.filter(isLibrarySoundId);
  if (wanted.length === 0) return [];
  const rows = rowsOf(await sounds().select(COLUMNS).in('id', wanted), readSoundRow);
  const byId = new Map(rows.map((row) => [row.id, row]));
  return wanted.flatMap((id) => byId.get(id) ?? []);
}

/** Public sounds like this one: the same genre, or sharing a tag when it has no genre. */
export async function relatedSounds(sound: SoundRow, limit = 8): Promise<SoundRow[]> {
  let query = sounds().select(COLUMNS).eq('is_public', true).neq('id', sound.id);
  if (sound.genre) query = query.eq('genre', sound.genre);
  else if (sound.tags.length > 0) query = query.overlaps('tags', sound.tags);
  else return [];
  return rowsOf(await query.order('like_count', { ascending: false }).limit(limit), readSoundRow);
}

/** The fields a user writes; counts, owner and times are the database's. */
export type SoundFields = Pick<
  SoundRow,
  'title' | 'description' | 'file_url' | 'genre' | 'tags' | 'bpm' | 'key' | 'duration' | 'is_public'
>;

/** Adds a sound, free and not featured; the owner defaults to the caller. */
export async function insertSound(fields: SoundFields & { created_by?: string }): Promise<SoundRow> {
  const rows = rowsOf(
    await sounds()
      .insert({ ...fields, is_free: true, is_featured: false })
      .select(COLUMNS),
    readSoundRow,
  );
  if (!rows[0]) throw new Error('The new sound was not returned');
  return rows[0];
}

export async function updateSound(id: string, fields: Partial<SoundFields>): Promise<SoundRow> {
  requireLibraryId(id);
  const [row] = rowsOf(await sounds().update(fields).eq('id', id).select(COLUMNS), readSoundRow);
  if (!row) throw new NotChangedError();
  return row;
}

/** Deletes the rows (only the user's own can be) and then their stored files. */
export async function deleteSounds(rows: readonly Pick<SoundRow, 'id' | 'file_url'>[]): Promise<void> {
  for (const row of rows) requireLibraryId(row.id);
  if (rows.length === 0) return;
  changed(
    await sounds()
      .delete()
      .in(
        'id',
        rows.map((row) => row.id),
      )
      .select('id'),
  );
  const paths = rows.flatMap((row) => storedObjectName(row.file_url) ?? []);
  if (paths.length > 0) await removeAudioFiles(paths);
}

export async function setSoundVisibility(id: string, isPublic: boolean): Promise<void> {
  await updateSound(id, { is_public: isPublic });
}

export async function setSoundTags(id: string, tags: string[]): Promise<void> {
  await updateSound(id, { tags });
}

/** `sound_id`s the user liked, restricted to `among` when given (an empty list gives none). */
export async function likedSoundIds(userId: string, among?: readonly string[]): Promise<string[]> {
  let query = backendClient().from('user_sound_likes').select('sound_id').eq('user_id', userId);
  if (among) {
    const ids = among.filter(isLibrarySoundId);
    if (ids.length === 0) return [];
    query = query.in('sound_id', ids);
  }
  return rowsOf(await query.order('created_at', { ascending: false }), (row) => readString(row.sound_id) ?? '');
}

export async function downloadedSoundIds(userId: string): Promise<string[]> {
  return rowsOf(
    await backendClient().from('user_sound_downloads').select('sound_id').eq('user_id', userId),
    (row) => readString(row.sound_id) ?? '',
  );
}

export async function likeSound(soundId: string): Promise<void> {
  requireLibraryId(soundId);
  const { error } = await backendClient().from('user_sound_likes').insert({ sound_id: soundId });
  if (error) throw error;
}

export async function unlikeSound(userId: string, soundId: string): Promise<void> {
  requireLibraryId(soundId);
  const { error } = await backendClient()
    .from('user_sound_likes')
    .delete()
    .eq('user_id', userId)
    .eq('sound_id', soundId);
  if (error) throw error;
}

export async function recordDownload(soundId: string): Promise<void> {
  requireLibraryId(soundId);
  const { error } = await backendClient().from('user_sound_downloads').insert({ sound_id: soundId });
  if (error) throw error;
}

/** Stores `file` as "<userId>/<name>" in the audio bucket; returns its stored (public-form) address and name. */
export async function uploadAudioFile(
  userId: string,
  name: string,
  file: Blob,
): Promise<{ url: string; path: string }> {
  const path = `${userId}/${name}`;
  const bucket = backendClient().storage.from(AUDIO_BUCKET);
  const { error } = await bucket.upload(path, file, { contentType: file.type || 'application/octet-stream' });
  if (error) throw new Error(error.message);
  return { url: bucket.getPublicUrl(path).data.publicUrl, path };
}

export async function removeAudioFiles(paths: string[]): Promise<void> {
  const { error } = await backendClient().storage.from(AUDIO_BUCKET).remove(paths);
  if (error) throw new Error(error.message);
}

/** The object name inside the audio bucket of a stored address, or undefined for any other address. */
export function storedObjectName(url: string): string | undefined {
  const match = /\/storage\/v1\/object\/(?:public|sign|authenticated)\/audio\/([^?#]+)/.exec(url);
  if (!match) return undefined;
  try {
    return (match[1] as string).split('/').map(decodeURIComponent).join('/');
  } catch {
    return undefined;
  }
}
