import { describe, expect, it } from 'vitest';
import { errorOf, nth, valueOf } from '../testing/fixtures';
import { parseReaper, tokenize } from './reaper';

function project(items: string, extra = ''): string {
  return `<REAPER_PROJECT 0.1 "7.22/linux-x86_64" 1700000000
  TEMPO 120 3 4
  MASTER_VOLUME 0.8 0 -1 -1 1
  MARKER 1 12.5 "Chorus start" 0
  MARKER 2 3
  ${extra}
  <TRACK {A}
    NAME "Lead synth"
    VOLPAN 0.5 -0.3 -1 -1 1
    MUTESOLO 1 0 0
    ${items}
    <FXCHAIN
      <VST "VST3: Vital (Vital Audio)" Vital.vst3 0 "" 0<>
      >
      <JS utility/volume ""
      >
    >
  >
  <TRACK
    ISBUS 1 1
  >
>`;
}

const midiItem = (playRate: number, events: string): string => `<ITEM
    POSITION 2
    LENGTH 4
    NAME "Hook"
    PLAYRATE ${playRate} 1 0 -1 0 0.0025
    <SOURCE MIDI
      HASDATA 1 960 QN
      ${events}
    >
  >`;

describe('REAPER projects', () => {
  it('reads the project, its tracks, markers and devices', () => {
    const read = valueOf(parseReaper(project(''), 'Song'));
    expect(read).toMatchObject({
      format: 'reaper',
      producer: 'REAPER 7.22/linux-x86_64',
      bpm: 120,
      timeSignature: [3, 4],
      masterVolume: 0.8,
      markers: [{ name: 'Chorus start', time: 12.5 }],
    });
    expect(
      read.tracks.map((track) => [track.name, track.kind, track.volume, track.pan, track.muted, track.deviceNames]),
    ).toEqual([
      ['Lead synth', 'audio', 0.5, -0.3, true, ['VST3: Vital (Vital Audio)', 'utility/volume']],
      ['Track 2', 'bus', 1, 0, false, undefined],
    ]);
  });

  it('places MIDI notes at half the time when PLAYRATE is 2, and closes a held note at the last event on channel 0', () => {
    const events = ['E 0 91 3c 64', 'E 960 81 3c 00', 'E 0 92 40 50', 'E 1920 b0 07 64'].join('\n');
    const read = valueOf(parseReaper(project(midiItem(2, events)), 'Song'));
    const track = nth(read.tracks, 0);
    expect(track.kind).toBe('midi');
    expect(nth(track.clips, 0).midiNotes).toEqual([
      { pitch: 60, velocity: 100, startTime: 0, duration: 0.25, channel: 1 },
      { pitch: 64, velocity: 80, startTime: 0.25, duration: 0.5, channel: 0 },
    ]);
    const normal = valueOf(parseReaper(project(midiItem(1, events)), 'Song'));
    expect(nth(nth(normal.tracks, 0).clips, 0).midiNotes?.map((note) => note.startTime)).toEqual([0, 0.5]);
  });

  it('reads an audio item inside a section, with fades, offset and pitch', () => {
    const item = `<ITEM
      POSITION 1.5
      LENGTH 2
      SOFFS 0.25
      MUTE 1 0
      LOOP 1
      FADEIN 1 5 0
      FADEOUT 1 0.2 0
      PLAYRATE 1 1 -2 -1 0 0.0025
      <SOURCE SECTION
        STARTPOS 3
        <SOURCE WAVE
          FILE "Audio/vox take 1.wav"
        >
      >
    >`;
    const clip = nth(nth(valueOf(parseReaper(project(item), 'Song')).tracks, 0).clips, 0);
    expect(clip).toEqual({
      name: 'Item',
      startTime: 1.5,
      duration: 2,
      offset: 3.25,
      muted: true,
      loopEnabled: true,
      fadeIn: 1,
      fadeOut: 0.2,
      pitchShift: -2,
      mediaPath: 'Audio/vox take 1.wav',
    });
  });

  it('splits lines into tokens with three kinds of quotes', () => {
    expect(tokenize(`NAME "a b" 'c d' \`e "f"\` g\th`)).toEqual(['NAME', 'a b', 'c d', 'e "f"', 'g', 'h']);
  });

  it('warns about a tempo envelope and refuses a file without the project chunk', () => {
    expect(valueOf(parseReaper(project('', '<TEMPOENVEX\n>'), 'x')).warnings).toEqual([
      'Tempo envelope was skipped — the project imports at a fixed tempo',
    ]);
    expect(errorOf(parseReaper('<OTHER\n>', 'x')).message).toBe('Not a REAPER project file');
  });
});
