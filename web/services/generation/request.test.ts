import { describe, expect, it } from 'vitest';
import {
  clampMusicDuration,
  clampSoundEffectDuration,
  compileChips,
  composeMusicPrompt,
  hintSentence,
  INSTRUMENTAL_SENTENCE,
  musicRequest,
  PROMPT_MESSAGES,
  promptNamesKey,
  promptProblem,
  refinedPrompt,
  soundEffectRequest,
  VARIATION_SENTENCE,
  type MusicChoices,
} from './request';

describe('duration clamps', () => {
  it.each([
    ['stable-audio', 2.6, 3],
    ['stable-audio', 0.2, 1],
    ['stable-audio', 190.4, 190],
    ['stable-audio', 500, 190],
    ['elevenlabs', 400, 300],
    ['elevenlabs', 2, 3],
    ['elevenlabs', 42.5, 42.5],
    ['elevenlabs', Number.NaN, 30],
    ['stable-audio', Number.POSITIVE_INFINITY, 30],
  ] as const)('%s %s s → %s s', (provider, seconds, expected) => {
    expect(clampMusicDuration(provider, seconds)).toBe(expected);
  });

  it.each([
    [0.1, 0.5],
    [3.25, 3.25],
    [600, 22],
    [Number.NaN, 22],
  ])('sound effect %s s → %s s', (seconds, expected) => {
    expect(clampSoundEffectDuration(seconds)).toBe(expected);
  });
});

describe('prompt checks', () => {
  it.each([
    ['', PROMPT_MESSAGES.empty],
    ['  \n\t ', PROMPT_MESSAGES.empty],
    ['x'.repeat(2001), PROMPT_MESSAGES.tooLong],
    ['beat\u0000drop', PROMPT_MESSAGES.controlCharacters],
    ['escape \u001b[31m', PROMPT_MESSAGES.controlCharacters],
    ['del \u007f', PROMPT_MESSAGES.controlCharacters],
    ['x'.repeat(2000), null],
    ['verse one\n\tchorus\r\n', null],
  ])('%j → %s', (prompt, problem) => {
    expect(promptProblem(prompt)).toBe(problem);
  });
});

describe('key hints in prompts', () => {
  it.each([
    ['chill beat in A minor', true],
    ['a tune in F#', true],
    ['IN Eb major', true],
    ['in f# minor please', true],
    ['in a minor key', true],
    ['written in the key of C', true],
    ['Key: Bb', true],
    ['key : d minor', true],
    ['in a dark mood', false],
    ['in Eden', false],
    ['within A few bars', false],
    ['cabin B', false],
    ['key of a lifetime', false],
    ['in a minute', false],
    ['in Am', false],
  ])('%j names a key: %s', (prompt, names) => {
    expect(promptNamesKey(prompt)).toBe(names);
  });
});

describe('composing the music prompt', () => {
  const base: MusicChoices = { prompt: '', provider: 'elevenlabs', duration: 30 };

  it('adds only the hints the prompt does not already state', () => {
    const prompt = 'chill beat at 90 bpm in A minor';
    expect(composeMusicPrompt({ ...base, prompt, genre: 'Lo-Fi', bpm: 90, key: 'A' })).toBe(
      `${prompt}\n\nGenre: Lo-Fi.`,
    );
  });

  it.each([
    ['genre : house, mood:dark, 128 BPM, key of E', { genre: 'Pop', mood: 'Chill', bpm: 90, key: 'C' }, ''],
    ['a dreamy tune in a dark mood', { key: 'D', bpm: 89.6 }, 'Tempo: 90 BPM. Key: D.'],
    ['tempo 1000bpm', { bpm: 120, mood: 'Dark' }, 'Mood: Dark. Tempo: 120 BPM.'],
    ['anything', { bpm: 0, genre: '' }, ''],
    ['anything', { bpm: -5, key: 'G#' }, 'Key: G#.'],
  ])('%j with %j → %j', (prompt, choices, hints) => {
    expect(hintSentence(prompt, choices)).toBe(hints);
  });

  it('joins musician, instrumental and variation sentences with blank lines', () => {
    const composed = composeMusicPrompt({
      ...base,
      prompt: '  night drive  ',
      instrumental: true,
      variation: true,
      musician: { role: 'Drummer', style: 'tight funk pocket' },
    });
    expect(composed.split('\n\n')).toEqual([
      'night drive',
      'Performed in the style of a Drummer (tight funk pocket).',
      INSTRUMENTAL_SENTENCE,
      VARIATION_SENTENCE,
    ]);
  });

  it('composes an empty prompt to nothing', () => {
    expect(composeMusicPrompt({ ...base, prompt: '   ', genre: 'Rock' })).toBe('');
  });

  it('a refinement appends the revision after a blank line', () => {
    expect(refinedPrompt(' warm pads ', ' more bass ')).toBe('warm pads\n\nRevision: more bass');
    expect(refinedPrompt('', 'more bass')).toBe('Revision: more bass');
  });
});

describe('request bodies', () => {
  it('"stable-audio" with lyrics sends no lyrics and ends the prompt instrumental', () => {
    const request = musicRequest(
      { prompt: 'loop', provider: 'stable-audio', duration: 2.6, lyrics: 'la la la', instrumental: false },
      'req-1',
    );
    expect(request.lyrics).toBeUndefined();
    expect(request.instrumental).toBeUndefined();
    expect(request.prompt.endsWith(INSTRUMENTAL_SENTENCE)).toBe(true);
    expect(request.duration).toBe(3);
    expect(request.metadata).toMatchObject({ instrumental: true, hasLyrics: false, provider: 'stable-audio' });
  });

  it('leaves out empty fields and fills the metadata defaults', () => {
    const long = `${'a'.repeat(59)}bcdef`;
    expect(musicRequest({ prompt: ` ${long} `, provider: 'elevenlabs', duration: 400, bpm: 0 }, 'req-2')).toEqual({
      prompt: long,
      provider: 'elevenlabs',
      duration: 300,
      kind: 'music',
      title: `${'a'.repeat(59)}b`,
      requestId: 'req-2',
      metadata: {
        genre: '',
        mood: '',
        key: '',
        bpm: 0,
        source: 'generate-page',
        provider: 'elevenlabs',
        hasLyrics: false,
        instrumental: false,
        variation: false,
      },
    });
  });

  it('sends trimmed lyrics and the chosen fields for "elevenlabs"', () => {
    const request = musicRequest({
      prompt: 'anthem',
      provider: 'elevenlabs',
      duration: 60,
      lyrics: '  we rise  ',
      instrumental: true,
      genre: 'Rock',
      mood: 'Energetic',
      bpm: 140,
      key: 'E',
    });
    expect(request).toMatchObject({ lyrics: 'we rise', genre: 'Rock', mood: 'Energetic', bpm: 140, key: 'E' });
    expect(request.instrumental).toBeUndefined();
    expect(request.metadata).toMatchObject({ hasLyrics: true, instrumental: false, bpm: 140, key: 'E' });
    expect(request.requestId).toMatch(/^[0-9a-f-]{36}$/);
  });

  it('a sound effect keeps the prompt as typed and clamps to 0.5–22 s', () => {
    expect(soundEffectRequest(' door slam ', 40, 'req-3')).toEqual({
      prompt: ' door slam ',
      kind: 'sound-effects',
      duration: 22,
      metadata: { kind: 'sound-effects' },
      requestId: 'req-3',
    });
  });
});

describe('prompt chips', () => {
  it.each([
    [{}, ''],
    [{ instruments: ['piano'] }, 'track with piano'],
    [
      {
        texture: ['distortion', 'tape saturation'],
        mood: ['lush', 'dreamy'],
        tempo: ['swung', 'slow groove'],
        instruments: ['strings', 'piano'],
      },
      'dreamy, lush slow groove swung track with piano, strings — tape saturation, distortion',
    ],
    [{ mood: ['cold'], texture: ['reverb tail'] }, 'cold track — reverb tail'],
  ])('%j → %j', (selection, text) => {
    expect(compileChips(selection)).toBe(text);
  });
});
