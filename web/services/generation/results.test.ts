import { describe, expect, it } from 'vitest';
import { downloadName, resultAddress, studioTrackRecord } from './results';

describe('download names', () => {
  it.each([
    [
      '  lo-fi: rain / night? "mix" <v2> | a*b  ',
      'https://b/storage/v1/object/public/audio/x.WAV?token=1',
      'lo-fi- rain - night- -mix- -v2- - a-b.wav',
    ],
    ['', 'data:audio/x-wav;base64,AAAA', 'generated-audio.wav'],
    ['a'.repeat(50), 'data:audio/ogg;base64,AAAA', `${'a'.repeat(40)}.ogg`],
    ['beat', 'data:audio/aac;base64,AAAA', 'beat.mp3'],
    ['beat', 'https://b/file.flac#t=3', 'beat.flac'],
    ['beat', 'https://b/file.m4a', 'beat.mp3'],
    ['x\\y::z', 'blob:http://app/123', 'x-y-z.mp3'],
  ])('%j from %s → %s', (prompt, address, name) => {
    expect(downloadName(prompt, address)).toBe(name);
  });
});

describe('results', () => {
  it('plays the stored address, else inline audio as a data address, else nothing', () => {
    expect(resultAddress({ audioUrl: 'https://b/a.mp3', audioContent: 'AAAA' })).toBe('https://b/a.mp3');
    expect(resultAddress({ audioContent: 'AAAA' })).toBe('data:audio/mpeg;base64,AAAA');
    expect(resultAddress({ audioContent: 'AAAA', mimeType: 'audio/wav' })).toBe('data:audio/wav;base64,AAAA');
    expect(resultAddress({ generationId: 'g' })).toBeNull();
  });

  it('names the studio track after the prompt, cut to 40 characters with an ellipsis', () => {
    const long = `${'x'.repeat(40)}yz`;
    expect(studioTrackRecord({ address: 'u', prompt: ` ${long} `, bpm: 92 }, 5)).toEqual({
      audioUrl: 'u',
      name: `${'x'.repeat(40)}…`,
      bpm: 92,
      key: undefined,
      genre: undefined,
      mood: undefined,
      duration: undefined,
      addedAt: 5,
    });
    expect(studioTrackRecord({ address: 'u', prompt: 'short' }).name).toBe('short');
  });
});
