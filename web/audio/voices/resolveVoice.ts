import { isVoiceName, type VoiceName } from './presets.ts';

/** Name patterns in the order they are tried; each matches a whole word, an "s" plural allowed. */
const NAME_PATTERNS: readonly [VoiceName, readonly string[]][] = [
  [
    'drums',
    [
      'drum',
      'percussion',
      'perc',
      'beat',
      'kit',
      'kick',
      'snare',
      'hi-?hat',
      'hat',
      'clap',
      'tom',
      'cymbal',
      'crash',
      'ride',
    ],
  ],
  ['bass', ['bass', 'sub', '808']],
  ['epiano', ['e-?piano', 'electric piano', 'rhodes', 'wurlitzer', 'wurli', 'clavinet', 'clav']],
  ['accordion', ['accordion', 'accordian', 'musette', 'bandone[oó]n', 'concertina', 'squeezebox']],
  ['piano', ['piano', 'grand', 'upright']],
  ['organ', ['organ', 'hammond', 'drawbar', 'b-?3']],
  ['guitar', ['guitar', 'gtr', 'acoustic', 'nylon', 'banjo', 'harp']],
  ['strings', ['string', 'violin', 'viola', 'cello', 'orchestral', 'orchestra']],
  ['brass', ['brass', 'horn', 'trumpet', 'trombone', 'tuba', 'saxophone', 'sax']],
  ['flute', ['flute', 'whistle', 'piccolo', 'clarinet', 'oboe', 'recorder', 'woodwind', 'wind']],
  [
    'bell',
    [
      'bell',
      'chime',
      'glockenspiel',
      'glock',
      'celesta',
      'vibraphone',
      'vibe',
      'marimba',
      'mallet',
      'xylophone',
      'xylo',
    ],
  ],
  ['pluck', ['pluck', 'stab']],
  ['pad', ['pad', 'atmospheric', 'atmosphere', 'atmos', 'ambient', 'drone', 'swell']],
  ['keys', ['keyboard', 'key', 'chord', 'comp']],
  ['lead', ['lead', 'melody', 'synthesizer', 'synth', 'arpeggio', 'arp', 'solo', 'topline']],
];

const MATCHERS = NAME_PATTERNS.map(
  ([voice, words]) =>
    [voice, new RegExp(`(?<![\\p{L}\\p{N}])(?:${words.join('|')})s?(?![\\p{L}\\p{N}])`, 'iu')] as const,
);

/** How many of a track's notes are looked at when its name says nothing. */
const NOTES_LOOKED_AT = 256;
const DRUM_CHANNEL = 9;

export interface VoiceNote {
  pitch: number;
  channel?: number;
}

/**
 * The voice a MIDI track plays: its `instrument` when that is a voice; else the first voice whose
 * words its name holds; else, from its first notes, the drum kit when at least 80 % of the notes
 * with a channel are on channel 10 (9 counted from 0), the bass when they lie low on average, else keys.
 */
export function resolveVoice(track: { instrument?: string; name: string }, notes: readonly VoiceNote[]): VoiceName {
  if (isVoiceName(track.instrument)) return track.instrument;
  const named = MATCHERS.find(([, pattern]) => pattern.test(track.name));
  if (named) return named[0];
  const looked = notes.slice(0, NOTES_LOOKED_AT);
  const channelled = looked.filter((note) => Number.isFinite(note.channel));
  if (channelled.length > 0) {
    const onDrums = channelled.filter((note) => note.channel === DRUM_CHANNEL).length;
    if (onDrums >= 0.8 * channelled.length) return 'drums';
  }
  if (looked.length > 0 && looked.reduce((sum, note) => sum + note.pitch, 0) / looked.length < 48) return 'bass';
  return 'keys';
}
