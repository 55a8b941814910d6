/** The library pages' pure rules: what an upload may be, what the edit form stores, download names. */
import { clamp } from '../../audio/math';

export const MAX_UPLOAD_BYTES = 50 * 1024 * 1024;
const UPLOAD_TYPES = new Set([
  'audio/mpeg',
  'audio/mp3',
  'audio/wav',
  'audio/ogg',
  'audio/flac',
  'audio/webm',
  'audio/aac',
  'audio/x-m4a',
]);
const UPLOAD_EXTENSIONS = new Set(['mp3', 'wav', 'ogg', 'flac', 'webm', 'aac', 'm4a']);

export const UPLOAD_MESSAGES = {
  signedOut: 'You must be logged in to upload sounds',
  type: 'Invalid file type. Please upload an audio file.',
  size: 'File too large. Maximum size is 50MB.',
  title: 'The title may not hold control characters such as line breaks or tabs.',
};

/** The extension of a file name in lower case, or '' when it has none. */
export function extensionOf(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(dot + 1).toLowerCase() : '';
}

/** Why the file cannot be uploaded, or null when it can. */
export function uploadRefusal(file: Pick<File, 'name' | 'type' | 'size'>): string | null {
  if (!UPLOAD_TYPES.has(file.type) && !UPLOAD_EXTENSIONS.has(extensionOf(file.name))) return UPLOAD_MESSAGES.type;
  if (file.size > MAX_UPLOAD_BYTES) return UPLOAD_MESSAGES.size;
  return null;
}

/** The title an upload takes when none is typed: the file name without its extension. */
export function titleFromFileName(name: string): string {
  const dot = name.lastIndexOf('.');
  return (dot > 0 ? name.slice(0, dot) : name).trim();
}

// eslint-disable-next-line no-control-regex -- finding control characters is the point
const CONTROL = /[\u0000-\u001f\u007f]/;

export function hasControlCharacters(text: string): boolean {
  return CONTROL.test(text);
}

/** The edit form's BPM: a whole number clamped to 60–200, null when empty or not a number. */
export function editedBpm(text: string): number | null {
  const n = Number.parseFloat(text);
  return Number.isFinite(n) ? clamp(Math.round(n), 60, 200) : null;
}

/** The upload form's BPM: a whole number in the table's range, null when empty or not a number. */
export function uploadedBpm(text: string): number | null {
  const n = Number.parseFloat(text);
  return Number.isFinite(n) ? clamp(Math.round(n), 20, 300) : null;
}

/** Tags typed as a comma-separated list: trimmed, empty ones dropped. */
export function splitTags(text: string): string[] {
  return text
    .split(',')
    .map((tag) => tag.trim())
    .filter(Boolean);
}

/** "<artist> - <title>.<extension>": the extension from the address when it is 1–5 letters or digits, else "wav". */
export function downloadName(sound: { title: string; artist: string | null; file_url: string }): string {
  const path = sound.file_url.split(/[?#]/)[0] ?? '';
  const last = path.slice(path.lastIndexOf('/') + 1);
  const dot = last.lastIndexOf('.');
  const candidate = dot >= 0 ? last.slice(dot + 1).toLowerCase() : '';
  const extension = /^[a-z0-9]{1,5}$/.test(candidate) ? candidate : 'wav';
  return `${sound.artist ? `${sound.artist} - ` : ''}${sound.title}.${extension}`;
}

/** The shown like count after a like (+1) or an unlike (−1, never below 0). */
export function likeCountAfter(count: number, liked: boolean): number {
  return liked ? count + 1 : Math.max(0, count - 1);
}

/** "<n> sounds", "1 sound". */
export function soundCount(n: number): string {
  return `${n} ${n === 1 ? 'sound' : 'sounds'}`;
}
