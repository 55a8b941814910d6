import type { SongPlan } from '../plan.js';
import type { Random } from '../random.js';
import { drumBar } from './drums.js';
import { arpeggioBar, bassBar, chordBar, padBar, sectionChords } from './harmony.js';
import { lyricLines } from './lyrics.js';
import { leadMelody, vocalLine } from './melody.js';
import type { Score } from './score.js';

/** Which sections carry the melody, by whether the song is sung. */
function melodyIn(plan: SongPlan, name: string, sung: boolean): 'lead' | 'vocal' | 'none' {
  if (plan.sections.length === 1) return sung ? 'vocal' : 'lead';
  if (sung) return name === 'verse' || name === 'chorus' ? 'vocal' : name === 'bridge' ? 'lead' : 'none';
  return name === 'chorus' || name === 'bridge' || (name === 'verse' && plan.energy >= 0.5) ? 'lead' : 'none';
}

/** Writes every part of the song from its plan; `lyrics` (when sung) become the vocal line. */
export function composeScore(plan: SongPlan, lyrics: string | undefined, random: Random): Score {
  const score: Score = { drums: [], bass: [], chords: [], pad: [], arpeggio: [], lead: [], vocal: [] };
  const lines = lyrics ? lyricLines(lyrics) : [];
  const sung = lines.length > 0;
  const cursor = { line: 0 };
  const drums = random.fork('drums');
  const vocals = random.fork('vocals');
  for (const section of plan.sections) {
    const chords = sectionChords(plan, section);
    chords.forEach((chord, bar) => {
      const barStart = (section.startBar + bar) * plan.barSeconds;
      score.drums.push(...drumBar(plan, section, bar, drums));
      score.bass.push(...bassBar(plan, section, chord, barStart));
      score.chords.push(...chordBar(plan, section, chord, barStart));
      score.pad.push(...padBar(plan, section, chord, barStart));
      if (plan.style.drums === 'none') score.arpeggio.push(...arpeggioBar(plan, section, chord, barStart));
    });
    const melody = melodyIn(plan, section.name, sung);
    if (melody === 'lead') score.lead.push(...leadMelody(plan, section, chords, random));
    if (melody === 'vocal') score.vocal.push(...vocalLine(plan, section, chords, lines, cursor, vocals));
  }
  // The last chord rings on to the end of the asked length.
  const songEnd = plan.sections.reduce((end, s) => Math.max(end, (s.startBar + s.bars) * plan.barSeconds), 0);
  const tail = plan.seconds - songEnd;
  if (tail > 0) {
    for (const part of [score.chords, score.pad]) {
      const lastStart = Math.max(...part.map((n) => n.start));
      for (const note of part) if (note.start === lastStart) note.length += tail;
    }
  }
  return score;
}
