/**
 * An upload to the library: the file goes to the user's folder of the audio bucket, its length is
 * measured, and its row is written. If the row cannot be written the file is removed again, so a
 * failure leaves neither a row nor a file behind.
 */
import {
  insertSound,
  removeAudioFiles,
  uploadAudioFile,
  type SoundFields,
  type SoundRow,
} from '../../services/backend/library';
import { UPLOAD_MESSAGES, extensionOf, hasControlCharacters, uploadRefusal } from './soundRules';

const MEASURE_LIMIT_MS = 10_000;

/** The file's length in whole seconds, 0 when it cannot be read within 10 seconds. */
export function measureSeconds(file: Blob): Promise<number> {
  return new Promise((resolve) => {
    const url = URL.createObjectURL(file);
    const audio = new Audio();
    const done = (seconds: number) => {
      clearTimeout(timer);
      URL.revokeObjectURL(url);
      audio.removeAttribute('src');
      resolve(Number.isFinite(seconds) && seconds > 0 ? Math.round(seconds) : 0);
    };
    const timer = setTimeout(() => done(0), MEASURE_LIMIT_MS);
    audio.preload = 'metadata';
    audio.addEventListener('loadedmetadata', () => done(audio.duration));
    audio.addEventListener('error', () => done(0));
    audio.src = url;
  });
}

export type UploadFields = Omit<SoundFields, 'file_url' | 'duration'>;

export async function uploadSound(
  userId: string | undefined,
  file: File,
  fields: UploadFields,
  onProgress: (percent: number) => void = () => {},
): Promise<SoundRow> {
  if (!userId) throw new Error(UPLOAD_MESSAGES.signedOut);
  const refusal = uploadRefusal(file);
  if (refusal) throw new Error(refusal);
  if (hasControlCharacters(fields.title)) throw new Error(UPLOAD_MESSAGES.title);
  const stored = await uploadAudioFile(userId, `${crypto.randomUUID()}.${extensionOf(file.name) || 'wav'}`, file);
  onProgress(50);
  try {
    const duration = await measureSeconds(file);
    onProgress(75);
    const row = await insertSound({ ...fields, file_url: stored.url, duration });
    onProgress(100);
    return row;
  } catch (error) {
    await removeAudioFiles([stored.path]).catch((removal: unknown) =>
      console.error('Could not remove the uploaded file after a failed upload', removal),
    );
    throw error;
  }
}
