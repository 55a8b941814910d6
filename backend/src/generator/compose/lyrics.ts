import type { Syllable, Vowel } from './score.js';

/** A syllable's text with how it is sung, before it has a note. */
export type SungSyllable = Pick<Syllable, 'text' | 'vowel' | 'onset'>;

// A syllable: consonants, a vowel group, and the consonants before the next vowel group, except
// the last one of them (which starts the next syllable) — "sunshine" → "sun", "shine".
const SYLLABLE = /[^aeiouy]*[aeiouy]+(?:[^aeiouy]*$|[^aeiouy](?=[^aeiouy]))?/g;
const NOISE_ONSETS = /^(s|sh|ch|f|h|t|k|p|th|c(?![aeiouy]))/;
const SECTION_LABEL = /^\s*[[(].*[\])]\s*$/;

function vowelOf(group: string): Vowel {
  const first = /[aeiouy]/.exec(group)?.[0] ?? 'a';
  // Y sings as "i"; the first vowel letter names the sound closely enough for formants.
  return first === 'y' ? 'i' : (first as Vowel);
}

/** Splits one word (letters only, lower case) into sung syllables. */
export function syllablesOfWord(word: string): SungSyllable[] {
  const clean = word.toLowerCase().replace(/[^a-z]/g, '');
  if (!clean) return [];
  // A closing silent "e" (like, time) belongs to the syllable before it.
  const spoken =
    clean.length > 2 && /[^aeiouy]e$/.test(clean) && /[aeiouy]/.test(clean.slice(0, -2)) ? clean.slice(0, -1) : clean;
  const parts = spoken.match(SYLLABLE) ?? [spoken];
  return parts.map((text) => {
    const onset: SungSyllable['onset'] = NOISE_ONSETS.test(text) ? 'noise' : /^[aeiouy]/.test(text) ? 'none' : 'voiced';
    return { text, vowel: vowelOf(text), onset };
  });
}

/** The lyrics as lines of sung syllables; section labels such as "[Chorus]" and empty lines are left out. */
export function lyricLines(lyrics: string): SungSyllable[][] {
  return lyrics
    .split(/\r?\n/)
    .filter((line) => line.trim() && !SECTION_LABEL.test(line))
    .map((line) => line.split(/\s+/).flatMap(syllablesOfWord))
    .filter((line) => line.length > 0);
}
