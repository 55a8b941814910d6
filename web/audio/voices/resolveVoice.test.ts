import { describe, expect, it } from 'vitest';
import { resolveVoice, type VoiceNote } from './resolveVoice.ts';

const notes = (pitches: number[], channel?: number): VoiceNote[] =>
  pitches.map((pitch) => ({ pitch, ...(channel !== undefined && { channel }) }));

describe('resolveVoice', () => {
  it.each<[string, { instrument?: string; name: string }, VoiceNote[], string]>([
    ['a stored voice wins over the name', { instrument: 'flute', name: 'Kick' }, [], 'flute'],
    ['an unknown stored voice is ignored', { instrument: 'theremin', name: 'Kick' }, [], 'drums'],
    ['Kick', { name: 'Kick' }, [], 'drums'],
    ['a plural: Hi-Hats', { name: 'Hi-Hats' }, [], 'drums'],
    ['hihat in lower case', { name: 'open hihat' }, [], 'drums'],
    ['808 Bass: drums are tried first, and "808" is not a drum word', { name: '808 Bass' }, [], 'bass'],
    ['Sub', { name: 'SUB' }, [], 'bass'],
    ['Rhodes before piano', { name: 'Rhodes Piano' }, [], 'epiano'],
    ['Electric Piano', { name: 'Electric Piano 2' }, [], 'epiano'],
    ['Bandoneón', { name: 'Bandoneón' }, [], 'accordion'],
    ['Grand', { name: 'Grand' }, [], 'piano'],
    ['B-3', { name: 'B-3 Organ' }, [], 'organ'],
    ['Nylon Gtr', { name: 'Nylon Gtr' }, [], 'guitar'],
    ['Cellos', { name: 'Cellos' }, [], 'strings'],
    ['Sax', { name: 'Tenor Sax' }, [], 'brass'],
    ['Woodwinds', { name: 'Woodwinds' }, [], 'flute'],
    ['Glock', { name: 'Glock' }, [], 'bell'],
    ['Stab', { name: 'Chord Stab' }, [], 'pluck'],
    ['Ambient Pad', { name: 'Ambient' }, [], 'pad'],
    ['Chords', { name: 'Chords' }, [], 'keys'],
    ['Arp', { name: 'Arp 1' }, [], 'lead'],
    ['a word inside another word does not count: Subtle', { name: 'Subtle' }, notes([60, 64, 67]), 'keys'],
    ['Basset is not bass', { name: 'Basset' }, notes([72]), 'keys'],
    ['Verse with low notes', { name: 'Verse' }, notes([36, 40, 44]), 'bass'],
    ['Verse with mid notes', { name: 'Verse' }, notes([60, 64, 67]), 'keys'],
    [
      'Verse with its notes on channel 10',
      { name: 'Verse' },
      [...notes([36, 38, 42, 46], 9), ...notes([60], 0)],
      'drums',
    ],
    [
      'Verse with 75 % on channel 10: no drum part, low on average',
      { name: 'Verse' },
      [...notes([36, 38, 42], 9), ...notes([60], 0)],
      'bass',
    ],
    ['no notes, no name', { name: 'Track 3' }, [], 'keys'],
  ])('%s', (_case, track, trackNotes, voice) => {
    expect(resolveVoice(track, trackNotes)).toBe(voice);
  });

  it('looks at the first 256 notes only', () => {
    const low = notes(Array.from({ length: 256 }, () => 40));
    const high = notes(Array.from({ length: 1000 }, () => 90));
    expect(resolveVoice({ name: 'Part' }, [...low, ...high])).toBe('bass');
  });
});
