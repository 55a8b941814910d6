/**
 * Stored audio addresses and playable ones. Projects store the public object form of the "audio"
 * and "sounds" buckets; playing needs a signed form, which the "audio-url" server function hands
 * out as the signed-in user (so only audio they may read comes back signed). Signed addresses are
 * cached, and concurrent requests for one address share one call. Signing never fails loudly: an
 * address that cannot be signed is used as stored and the engine reports it if it will not load.
 */
import { invokeServerFunction, type InvokeResult } from '../../services/backend';
import type { Track } from '../model/types';

const OBJECT_FORM = /^(.*\/storage\/v1\/object\/)(public|sign)\/((?:audio|sounds)\/[^?#]+)/;

export const SIGN_BATCH_SIZE = 200;
export const SIGNED_URL_CACHE_MS = 50 * 60 * 1000;
export const SIGNING_FAILED_LOG = 'audio-url: could not sign audio URLs, using stored URLs';

/** The public form of a signed "audio" or "sounds" address (query dropped); other addresses unchanged. */
export function toPublicForm(url: string): string {
  const match = OBJECT_FORM.exec(url);
  if (!match || match[2] !== 'sign') return url;
  return `${match[1]}public/${match[3]}`;
}

/** Whether the address is an object of the "audio" or "sounds" bucket, public or signed. */
export function isStoredMediaUrl(url: string): boolean {
  return OBJECT_FORM.test(url);
}

type SignCall = (urls: string[]) => Promise<InvokeResult<{ signed?: Record<string, string> }>>;

export interface MediaUrlSigner {
  /** Every given address mapped to its playable form (itself when it needs or got no signature). */
  sign(urls: readonly string[]): Promise<Map<string, string>>;
  /**
   * A new signature for one stored address (public or signed form), ignoring the cached one: a
   * signed address that failed to load may have expired. Null when it is no stored address or
   * could not be signed.
   */
  resign(url: string): Promise<string | null>;
}

export function createMediaUrlSigner(
  call: SignCall = (urls) => invokeServerFunction('audio-url', { body: { urls } }),
  now: () => number = Date.now,
): MediaUrlSigner {
  const cache = new Map<string, { signed: string; expiresAt: number }>();
  const inFlight = new Map<string, Promise<string>>();

  const signBatch = (batch: string[]): Map<string, Promise<string>> => {
    const reply = call(batch)
      .then(({ data, error }) => {
        if (error) throw error;
        const signed = data?.signed ?? {};
        const expiresAt = now() + SIGNED_URL_CACHE_MS;
        for (const url of batch) {
          const value = signed[url];
          if (typeof value === 'string' && value) cache.set(url, { signed: value, expiresAt });
        }
        return signed;
      })
      .catch((error: unknown) => {
        console.warn(SIGNING_FAILED_LOG, error instanceof Error ? error.message : error);
        return {} as Record<string, string>;
      });
    return new Map(
      batch.map((url) => {
        const one = reply.then((signed) => signed[url] || url).finally(() => inFlight.delete(url));
        inFlight.set(url, one);
        return [url, one];
      }),
    );
  };

  const signer: MediaUrlSigner = {
    async resign(url) {
      const stored = toPublicForm(url);
      if (!isStoredMediaUrl(stored)) return null;
      cache.delete(stored);
      const signed = (await signer.sign([stored])).get(stored);
      return signed && signed !== stored ? signed : null;
    },
    async sign(urls) {
      const pending = new Map<string, Promise<string>>();
      const toSign: string[] = [];
      for (const url of new Set(urls)) {
        if (!isStoredMediaUrl(url)) continue;
        const cached = cache.get(url);
        if (cached && cached.expiresAt > now()) pending.set(url, Promise.resolve(cached.signed));
        else if (inFlight.has(url)) pending.set(url, inFlight.get(url) as Promise<string>);
        else toSign.push(url);
      }
      for (let i = 0; i < toSign.length; i += SIGN_BATCH_SIZE) {
        for (const [url, one] of signBatch(toSign.slice(i, i + SIGN_BATCH_SIZE))) pending.set(url, one);
      }
      const result = new Map(urls.map((url) => [url, url]));
      await Promise.all([...pending].map(async ([url, one]) => result.set(url, await one)));
      return result;
    },
  };
  return signer;
}

export const mediaUrlSigner = createMediaUrlSigner();

/** Every address a track plays from: its frozen audio, its clips' audio and their takes'. */
function trackUrls(track: Track): string[] {
  const urls = track.frozenAudioUrl ? [track.frozenAudioUrl] : [];
  for (const clip of track.clips) {
    if (clip.audioUrl) urls.push(clip.audioUrl);
    for (const take of clip.takes ?? []) if (take.audioUrl) urls.push(take.audioUrl);
  }
  return urls;
}

/** The tracks with every address passed through `map`; untouched tracks and clips are kept as they are. */
export function mapTrackUrls(tracks: readonly Track[], map: (url: string) => string): Track[] {
  const swap = <T extends { audioUrl?: string }>(record: T): T => {
    const next = record.audioUrl ? map(record.audioUrl) : record.audioUrl;
    return next === record.audioUrl ? record : { ...record, audioUrl: next };
  };
  return tracks.map((track) => {
    const clips = track.clips.map((clip) => {
      const takes = clip.takes?.map(swap);
      const next = swap(clip);
      if (!takes || takes.every((take, i) => take === clip.takes?.[i])) return next;
      return { ...next, takes };
    });
    const frozen = track.frozenAudioUrl ? map(track.frozenAudioUrl) : track.frozenAudioUrl;
    if (frozen === track.frozenAudioUrl && clips.every((clip, i) => clip === track.clips[i])) return track;
    return { ...track, clips, ...(frozen === undefined ? {} : { frozenAudioUrl: frozen }) };
  });
}

/** The tracks with playable addresses; on any failure the stored addresses are kept. */
export async function signTrackMedia(
  tracks: readonly Track[],
  signer: Pick<MediaUrlSigner, 'sign'> = mediaUrlSigner,
): Promise<Track[]> {
  const signed = await signer.sign(tracks.flatMap(trackUrls));
  return mapTrackUrls(tracks, (url) => signed.get(url) ?? url);
}
