import { describe, expect, it } from 'vitest';
import { bundleOf } from '../testing/bundles';
import { valueOf } from '../testing/fixtures';
import { parseLogicPackage, splitTakeName } from './logic';

const plist = (body: string): string =>
  `<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>${body}</dict></plist>`;

describe('Logic Pro and GarageBand packages', () => {
  it('splits file names into a track name and an order', () => {
    expect(
      ['Vocals#2.wav', 'Guitar_01.aif', 'Bass - 3.wav', 'Take 1234.wav', '#1.wav', 'Pad.caf'].map(splitTakeName),
    ).toEqual([
      { name: 'Vocals', order: 2 },
      { name: 'Guitar', order: 1 },
      { name: 'Bass -', order: 3 },
      { name: 'Take 1234', order: 0 },
      { name: '#1', order: 1 },
      { name: 'Pad', order: 0 },
    ]);
  });

  it('groups Vocals#1, Vocals#2 and Guitar_01 into two tracks, left for the importer to place', async () => {
    const bundle = bundleOf(
      {
        'Media/Audio Files/Vocals#2.wav': 'x',
        'Media/Audio Files/Vocals#1.wav': 'x',
        'Media/Audio Files/Guitar_01.aif': 'x',
        'Output/Bounce.wav': 'x',
        'Resources/ProjectInformation.plist': plist(
          '<key>BeatsPerMinute</key><real>96</real><key>SongKey</key><string>C</string><key>SongGenderKey</key><string>major</string>',
        ),
      },
      'Song.band',
    );
    const read = valueOf(await parseLogicPackage(bundle, 'GarageBand', 'Song'));
    expect(read.tracks.map((track) => [track.name, track.clips.map((clip) => clip.name)])).toEqual([
      ['Guitar', ['Guitar_01.aif']],
      ['Vocals', ['Vocals#1.wav', 'Vocals#2.wav']],
    ]);
    expect(read.tracks[0]?.clips[0]).toMatchObject({
      mediaPath: 'Media/Audio Files/Guitar_01.aif',
      startUnknown: true,
      durationUnknown: true,
    });
    expect(read).toMatchObject({ format: 'garageband', producer: 'GarageBand', bpm: 96, salvaged: true });
    expect(read.warnings).toEqual([
      'GarageBand stores its arrangement in a closed binary format, so clip positions, mixer settings and plugins could not be read. Audio and project settings were recovered.',
      'Source project key: C major',
    ]);
  });

  it('reads settings by key search, keeps referenced audio only, and lists presets', async () => {
    const settings = plist(`
      <key>Document</key><dict><key>Tempo</key><string>128000</string><key>beatsPerMeasure</key><integer>7</integer></dict>
      <key>VariantNames</key><dict><key>0</key><string>Big Tune</string></dict>
      <key>NumberOfTracks</key><integer>5</integer>
      <key>LastSavedFrom</key><string>Logic Pro 11.1</string>
      <key>AudioFiles</key><array><string>/Users/me/Song.logicx/Media/Audio Files/Lead#1.wav</string><string>/Volumes/Ext/Drums.wav</string></array>
      <key>SamplerInstrumentsFiles</key><array><string>Sampler Instruments/Steinway.exs</string><string>Strings/Violin/a.wav</string></array>`);
    const bundle = bundleOf(
      {
        'Alternatives/000/ProjectData': 'binary',
        'Alternatives/000/MetaData.plist': settings,
        'Media/Audio Files/Lead#1.wav': 'x',
        'Media/Audio Files/Unused.wav': 'x',
        'Media/Audio Files/Pad.caf': 'x',
      },
      'Song.logicx',
    );
    const read = valueOf(await parseLogicPackage(bundle, 'Logic Pro', 'Song'));
    expect(read).toMatchObject({
      format: 'logic',
      producer: 'Logic Pro 11.1',
      name: 'Big Tune',
      bpm: 128,
      timeSignature: [7, 4],
    });
    expect(read.tracks.map((track) => track.name)).toEqual(['Lead']);
    expect(read.warnings.slice(1)).toEqual([
      "2 audio file(s) in the package aren't referenced by the project and were skipped",
      '1 referenced file(s) are stored outside the package and could not be included',
      'The original session had 5 tracks; 1 could be rebuilt from its audio. Software instrument and MIDI tracks leave no audio behind, so they cannot be recovered.',
      '2 instrument/effect preset(s) were loaded in the original and are not recreated: Steinway, Violin',
    ]);
  });

  it('warns when the package holds no audio and no tempo', async () => {
    const read = valueOf(await parseLogicPackage(bundleOf({ projectdata: 'x' }, 'Empty'), 'GarageBand', 'Empty'));
    expect([read.bpm, read.tracks, read.warnings.slice(1)]).toEqual([
      120,
      [],
      [
        'No tempo found in the package — imported at 120 BPM, set the project tempo manually',
        'No audio found inside the GarageBand package. If the project references files stored outside it, save a copy with assets included and try again.',
      ],
    ]);
  });
});
