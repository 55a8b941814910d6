/**
 * The "sounds" storage bucket: audio the studio writes on the user's behalf, under the user's own
 * folder, referred to by its public address (the form projects store).
 */
import { backendClient } from './client';

export const SOUNDS_BUCKET = 'sounds';

export interface UploadedSound {
  /** The public address, as stored in a clip's `audioUrl`. */
  url: string;
  /** The object's name inside the bucket, for deleting it again. */
  path: string;
}

/** Uploads `blob` as "<userId>/<fileName>"; throws with the backend's reason on failure. */
export async function uploadSound(userId: string, fileName: string, blob: Blob): Promise<UploadedSound> {
  const path = `${userId}/${fileName}`;
  const bucket = backendClient().storage.from(SOUNDS_BUCKET);
  const { error } = await bucket.upload(path, blob, {
    contentType: blob.type || 'application/octet-stream',
    upsert: false,
  });
  if (error) throw new Error(error.message);
  return { url: bucket.getPublicUrl(path).data.publicUrl, path };
}

/** Removes objects uploaded earlier (for example when an import is undone). */
export async function deleteSounds(paths: string[]): Promise<void> {
  if (paths.length === 0) return;
  const { error } = await backendClient().storage.from(SOUNDS_BUCKET).remove(paths);
  if (error) throw new Error(error.message);
}
