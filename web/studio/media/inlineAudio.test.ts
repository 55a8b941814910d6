import { afterEach, describe, expect, it, vi } from 'vitest';
import { createClip, createTrack } from '../model/factories';
import { INLINE_HOIST_FAILED_LOG, hoistInlineAudio, inlineAudioExtension } from './inlineAudio';

afterEach(() => vi.restoreAllMocks());

describe('inlineAudioExtension', () => {
  it.each([
    ['audio/wav', 'wav'],
    ['audio/x-wav', 'wav'],
    ['audio/mpeg', 'mp3'],
    ['audio/ogg; codecs=opus', 'ogg'],
    ['audio/flac', 'bin'],
  ])('%s → %s', (type, extension) => {
    expect(inlineAudioExtension(type)).toBe(extension);
  });
});

describe('hoistInlineAudio', () => {
  const wav = 'data:audio/wav;base64,UklGRg==';
  const blob = 'blob:http://127.0.0.1:8080/1234';
  const stored = 'http://127.0.0.1:54321/storage/v1/object/public/sounds/u/a.wav';

  it('uploads each inline address once, swaps it everywhere, and keeps a failed one in place', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const uploaded: string[] = [];
    const upload = vi.fn(async (userId: string, url: string) => {
      uploaded.push(url);
      if (url === blob) throw new Error('gone');
      return `${stored}?for=${userId}`;
    });
    const tracks = [
      createTrack({
        id: 'a',
        clips: [createClip({ id: '1', audioUrl: wav }), createClip({ id: '2', audioUrl: blob })],
      }),
      createTrack({
        id: 'b',
        clips: [createClip({ id: '3', audioUrl: wav }), createClip({ id: '4', audioUrl: stored })],
      }),
    ];
    const result = await hoistInlineAudio(tracks, 'u', { upload });
    expect(uploaded).toEqual([wav, blob]);
    expect(result.anyHoisted).toBe(true);
    expect(result.failed).toEqual([blob]);
    expect(result.tracks.flatMap((t) => t.clips.map((c) => c.audioUrl))).toEqual([
      `${stored}?for=u`,
      blob,
      `${stored}?for=u`,
      stored,
    ]);
    expect(warn).toHaveBeenCalledWith(INLINE_HOIST_FAILED_LOG, expect.any(Error));
  });

  it('with nothing inline, uploads nothing and hands the tracks back', async () => {
    const upload = vi.fn();
    const tracks = [createTrack({ clips: [createClip({ audioUrl: stored })] })];
    const result = await hoistInlineAudio(tracks, 'u', { upload });
    expect(upload).not.toHaveBeenCalled();
    expect(result).toMatchObject({ anyHoisted: false, failed: [] });
    expect(result.tracks[0]).toBe(tracks[0]);
  });
});
