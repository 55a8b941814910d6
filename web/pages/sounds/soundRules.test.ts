import { describe, expect, it } from 'vitest';
import {
  MAX_UPLOAD_BYTES,
  UPLOAD_MESSAGES,
  downloadName,
  editedBpm,
  likeCountAfter,
  splitTags,
  titleFromFileName,
  uploadRefusal,
  uploadedBpm,
} from './soundRules';

describe('uploads', () => {
  it.each([
    [{ name: 'take.wav', type: 'audio/wav', size: 10 }, null],
    [{ name: 'take', type: 'audio/mp3', size: 10 }, null],
    [{ name: 'Take.FLAC', type: '', size: 10 }, null],
    [{ name: 'notes.txt', type: 'text/plain', size: 10 }, UPLOAD_MESSAGES.type],
    [{ name: 'clip.mp4', type: 'video/mp4', size: 10 }, UPLOAD_MESSAGES.type],
    [{ name: 'big.wav', type: 'audio/wav', size: MAX_UPLOAD_BYTES + 1 }, UPLOAD_MESSAGES.size],
    [{ name: 'edge.wav', type: 'audio/wav', size: MAX_UPLOAD_BYTES }, null],
  ])('%j → %s', (file, refusal) => expect(uploadRefusal(file)).toBe(refusal));

  it('titles come from the file name without its last extension', () => {
    expect(titleFromFileName('Night Drive.final.wav')).toBe('Night Drive.final');
    expect(titleFromFileName('.hidden')).toBe('.hidden');
  });

  it.each([
    ['abc', null],
    ['', null],
    ['500', 300],
    ['7', 20],
    ['127.6', 128],
  ])('upload BPM %j → %s', (text, bpm) => expect(uploadedBpm(text)).toBe(bpm));
});

describe('editing', () => {
  it.each([
    ['abc', null],
    ['500', 200],
    ['12', 60],
    ['99.5', 100],
  ])('BPM %j → %s', (text, bpm) => expect(editedBpm(text)).toBe(bpm));

  it('tags split at commas, trimmed, empty ones dropped', () => {
    expect(splitTags(' drums, ,lo-fi ,, ')).toEqual(['drums', 'lo-fi']);
  });
});

describe('cards', () => {
  it.each([
    [{ title: 'Loop', artist: 'Ana', file_url: 'https://x/audio/u/a.MP3?token=1' }, 'Ana - Loop.mp3'],
    [{ title: 'Loop', artist: null, file_url: 'https://x/audio/u/a' }, 'Loop.wav'],
    [{ title: 'Loop', artist: null, file_url: 'https://x/audio/u/a.toolong' }, 'Loop.wav'],
  ])('download name of %j is %s', (sound, name) => expect(downloadName(sound)).toBe(name));

  it('an unlike never shows fewer than 0 likes', () => {
    expect(likeCountAfter(0, false)).toBe(0);
    expect(likeCountAfter(3, true)).toBe(4);
  });
});
