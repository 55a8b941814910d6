import { afterEach, describe, expect, it, vi } from 'vitest';
import { createClip, createTrack } from '../model/factories';
import {
  SIGNED_URL_CACHE_MS,
  SIGNING_FAILED_LOG,
  createMediaUrlSigner,
  signTrackMedia,
  toPublicForm,
} from './mediaUrls';

const BASE = 'http://127.0.0.1:54321/storage/v1/object';
const stored = (i: number | string, bucket = 'audio') => `${BASE}/public/${bucket}/u/${i}.wav`;
const signedFor = (url: string) => `${url.replace('/public/', '/sign/')}?token=t`;

type Reply = { data: { signed: Record<string, string> } | null; error: Error | null };

/** A signing function that signs everything it is given and records each call's list. */
function recordingCall(calls: string[][]) {
  return vi.fn(async (urls: string[]): Promise<Reply> => {
    calls.push(urls);
    return { data: { signed: Object.fromEntries(urls.map((u) => [u, signedFor(u)])) }, error: null };
  });
}

afterEach(() => vi.restoreAllMocks());

describe('toPublicForm', () => {
  it.each([
    [`${BASE}/sign/audio/u/a%20b.wav?token=xyz`, `${BASE}/public/audio/u/a%20b.wav`],
    [`${BASE}/sign/sounds/u/x.mp3?token=1&download=`, `${BASE}/public/sounds/u/x.mp3`],
    [`${BASE}/public/audio/u/x.wav`, `${BASE}/public/audio/u/x.wav`],
    [`${BASE}/sign/avatars/u/x.png?token=1`, `${BASE}/sign/avatars/u/x.png?token=1`],
    ['https://cdn.example.com/a.wav', 'https://cdn.example.com/a.wav'],
    ['data:audio/wav;base64,AAAA', 'data:audio/wav;base64,AAAA'],
  ])('%s → %s', (url, expected) => {
    expect(toPublicForm(url)).toBe(expected);
  });
});

describe('the media address signer', () => {
  it('signs in batches of 200 and leaves other addresses alone', async () => {
    const calls: string[][] = [];
    const signer = createMediaUrlSigner(recordingCall(calls));
    const urls = [...Array.from({ length: 450 }, (_, i) => stored(i)), 'https://elsewhere.example/x.wav'];
    const result = await signer.sign(urls);
    expect(calls.map((c) => c.length)).toEqual([200, 200, 50]);
    expect(result.get(stored(7))).toBe(signedFor(stored(7)));
    expect(result.get('https://elsewhere.example/x.wav')).toBe('https://elsewhere.example/x.wav');
  });

  it('caches for 50 minutes and shares a call for the same address in flight', async () => {
    let now = 0;
    const calls: string[][] = [];
    const signer = createMediaUrlSigner(recordingCall(calls), () => now);
    const [first, second] = await Promise.all([signer.sign([stored('a')]), signer.sign([stored('a'), stored('b')])]);
    expect(calls).toEqual([[stored('a')], [stored('b')]]);
    expect(first.get(stored('a'))).toBe(second.get(stored('a')));
    now = SIGNED_URL_CACHE_MS - 1;
    await signer.sign([stored('a')]);
    expect(calls).toHaveLength(2);
    now = SIGNED_URL_CACHE_MS;
    await signer.sign([stored('a')]);
    expect(calls).toHaveLength(3);
  });

  it('a failed call keeps the stored addresses, logs, and is not cached', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const call = vi.fn(async (): Promise<Reply> => ({
      data: null,
      error: new Error('audio-url failed with HTTP 500'),
    }));
    const signer = createMediaUrlSigner(call);
    const result = await signer.sign([stored('a')]);
    expect(result.get(stored('a'))).toBe(stored('a'));
    expect(warn).toHaveBeenCalledWith(SIGNING_FAILED_LOG, 'audio-url failed with HTTP 500');
    await signer.sign([stored('a')]);
    expect(call).toHaveBeenCalledTimes(2);
  });

  it('re-signing asks again for the stored form of a cached signed address; other addresses get none', async () => {
    const calls: string[][] = [];
    const signer = createMediaUrlSigner(recordingCall(calls));
    const signed = (await signer.sign([stored('a')])).get(stored('a')) as string;
    expect(await signer.resign(signed)).toBe(signedFor(stored('a')));
    expect(calls).toEqual([[stored('a')], [stored('a')]]);
    expect(await signer.resign('https://elsewhere.example/x.wav')).toBeNull();
    expect(calls).toHaveLength(2);
  });

  it('addresses the backend refuses to sign stay as stored', async () => {
    const signer = createMediaUrlSigner(async () => ({ data: { signed: {} }, error: null }));
    expect((await signer.sign([stored('x', 'sounds')])).get(stored('x', 'sounds'))).toBe(stored('x', 'sounds'));
  });
});

describe('signTrackMedia', () => {
  it('signs frozen audio, clips and takes, and keeps records it did not change', async () => {
    const calls: string[][] = [];
    const signer = createMediaUrlSigner(recordingCall(calls));
    const untouched = createTrack({
      id: 'u',
      clips: [createClip({ id: 'm', audioUrl: 'https://elsewhere.example/a.wav' })],
    });
    const tracks = [
      createTrack({
        id: 't',
        frozenAudioUrl: stored('frozen'),
        clips: [
          createClip({
            id: 'c',
            audioUrl: stored('clip'),
            takes: [{ id: 'k', name: 'Take', audioUrl: stored('take'), active: true }],
          }),
        ],
      }),
      untouched,
    ];
    const [signed, same] = await signTrackMedia(tracks, signer);
    expect(signed?.frozenAudioUrl).toBe(signedFor(stored('frozen')));
    expect(signed?.clips[0]?.audioUrl).toBe(signedFor(stored('clip')));
    expect(signed?.clips[0]?.takes?.[0]?.audioUrl).toBe(signedFor(stored('take')));
    expect(same).toBe(untouched);
    expect(calls).toHaveLength(1);
  });
});
