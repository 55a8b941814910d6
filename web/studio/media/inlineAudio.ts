/**
 * Audio held inside a project as a "data:audio/" or "blob:" address is moved to the user's sounds
 * before it is stored: such addresses bloat every save, and a "blob:" address dies with the page.
 */
import type { Track } from '../model/types';
import { mapTrackUrls } from './mediaUrls';
import { uploadSound } from '../../services/backend/sounds';

export const INLINE_HOIST_FAILED_LOG = '[persistence] inline audio hoist failed';

export function isInlineAudio(url: string): boolean {
  return url.startsWith('data:audio/') || url.startsWith('blob:');
}

/** The file extension of an inline audio type. */
export function inlineAudioExtension(type: string): string {
  if (type.includes('wav')) return 'wav';
  if (type.includes('mpeg')) return 'mp3';
  if (type.includes('ogg')) return 'ogg';
  return 'bin';
}

/** Uploads one inline address as "<userId>/inline-<uuid>.<ext>" and returns the public address. */
export async function uploadInlineAudio(userId: string, url: string): Promise<string> {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`could not read the inline audio (HTTP ${response.status})`);
  const data = await response.blob();
  const type = data.type || 'audio/mpeg';
  const name = `inline-${crypto.randomUUID()}.${inlineAudioExtension(type)}`;
  return (await uploadSound(userId, name, new Blob([data], { type }))).url;
}

export interface HoistResult {
  tracks: Track[];
  anyHoisted: boolean;
  /** Inline address → the public address that replaced it. */
  replaced: Map<string, string>;
  /** Inline addresses whose upload failed; they stay in place. */
  failed: string[];
}

/**
 * Uploads every clip's inline audio (or only the addresses `select` accepts) and returns the
 * tracks with public addresses. A failed upload keeps the inline address and is logged.
 */
export async function hoistInlineAudio(
  tracks: readonly Track[],
  userId: string,
  options: { select?: (url: string) => boolean; upload?: typeof uploadInlineAudio } = {},
): Promise<HoistResult> {
  const { select = isInlineAudio, upload = uploadInlineAudio } = options;
  const urls = new Set(
    tracks.flatMap((t) =>
      t.clips.map((c) => c.audioUrl).filter((u): u is string => !!u && isInlineAudio(u) && select(u)),
    ),
  );
  const replaced = new Map<string, string>();
  const failed: string[] = [];
  for (const url of urls) {
    try {
      replaced.set(url, await upload(userId, url));
    } catch (error) {
      console.warn(INLINE_HOIST_FAILED_LOG, error);
      failed.push(url);
    }
  }
  if (replaced.size === 0) return { tracks: [...tracks], anyHoisted: false, replaced, failed };
  return { tracks: replaceClipUrls(tracks, replaced), anyHoisted: true, replaced, failed };
}

/** Swaps only clip addresses found in `replaced`: clips edited meanwhile keep their own addresses. */
export function replaceClipUrls(tracks: readonly Track[], replaced: ReadonlyMap<string, string>): Track[] {
  return mapTrackUrls(tracks, (url) => replaced.get(url) ?? url);
}
