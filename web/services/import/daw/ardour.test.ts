import { describe, expect, it } from 'vitest';
import { errorOf, fixture, nth, text, valueOf } from '../testing/fixtures';
import { parseArdour, parseTime } from './ardour';

describe('Ardour sessions', () => {
  it('reads time values: audio superclock, beats and samples', () => {
    expect(parseTime('a282240000', 48000)).toEqual({ kind: 'audio', seconds: 1 });
    expect(parseTime('b3840', 48000)).toEqual({ kind: 'beats', beats: 2 });
    expect(parseTime('96000', 48000)).toEqual({ kind: 'audio', seconds: 2 });
    expect(parseTime('1|1|0', 48000)).toEqual({ kind: 'unknown' });
  });

  it('reads the older form: separate position and length, route attributes, fade lengths in samples', () => {
    const session = `<Session version="3001" name="Old" sample-rate="48000">
      <ProgramVersion created-with="Ardour 5.12"/>
      <Sources><Source id="7" name="kick.wav" origin="/home/me/kick.wav"/></Sources>
      <Locations>
        <Location name="session" start="0" end="480000" flags="IsSessionRange"/>
        <Location name="Drop" start="96000" end="96000" flags="IsMark"/>
      </Locations>
      <Routes>
        <Route id="1" name="Master" default-type="audio"><Controllable name="gaincontrol" value="0.9"/></Route>
        <Route id="2" name="Drums" default-type="audio" muted="1" soloed="1">
          <Controllable name="gaincontrol" value="0.5"/><Controllable name="pan-azimuth" value="0.75"/>
          <Processor name="Amp"/><Processor name="ACE Compressor"/><Processor name="ACE Compressor"/>
        </Route>
        <Route id="3" name="Synth" default-type="midi"/>
      </Routes>
      <Playlists>
        <Playlist orig-track-id="2"><Region name="Kick" position="a282240000" length="b3840" start="48000" muted="1" fade-in-length="4800" source-0="7"/><Region name="Lost"/></Playlist>
        <Playlist orig-track-id="2"><Region name="Take 2" position="0" length="48000"/></Playlist>
      </Playlists>
      <TempoMap><Tempo beats-per-minute="120" frame="0"/><Meter divisions-per-bar="3" note-type="8"/></TempoMap>
    </Session>`;
    const read = valueOf(parseArdour(session, 'x'));
    expect(read).toMatchObject({
      producer: 'Ardour 5.12',
      name: 'Old',
      bpm: 120,
      timeSignature: [3, 8],
      masterVolume: 0.9,
      markers: [{ name: 'Drop', time: 2 }],
    });
    expect(read.tracks.map((track) => track.name)).toEqual(['Drums', 'Synth']);
    expect(nth(read.tracks, 0)).toMatchObject({
      volume: 0.5,
      pan: 0.5,
      muted: true,
      solo: true,
      deviceNames: ['ACE Compressor'],
    });
    expect(nth(nth(read.tracks, 0).clips, 0)).toEqual({
      name: 'Kick',
      startTime: 1,
      duration: 1,
      offset: 1,
      muted: true,
      loopEnabled: false,
      fadeIn: 0.1,
      fadeOut: 0,
      mediaPath: 'interchange/Old/audiofiles/kick.wav',
      mediaPathFallbacks: ['kick.wav', '/home/me/kick.wav'],
    });
    expect(read.warnings).toEqual([
      '1 alternate playlist (takes) were not imported — only the active take per track.',
      '1 region had no usable position or length and were skipped.',
      'MIDI tracks were imported as empty tracks — Ardour stores MIDI in separate .mid sources, which are relinked but not parsed inline.',
    ]);
  });

  it('reads a session that Ardour 7 recorded: regions placed by "length@position", tempos in superclock, mute and fades', () => {
    const session = text(fixture('ardour7-takes.ardour'));
    const read = valueOf(parseArdour(session, 'x'));
    expect(read).toMatchObject({ format: 'ardour', producer: 'Ardour 7.3.0~ds0-1', name: 'Takes', bpm: 140 });
    expect(read.tempoChanges).toEqual([
      { time: 0, bpm: 140 },
      { time: 1088640000 / 282240000, bpm: 100 },
    ]);
    const [first, second] = read.tracks;
    expect(read.tracks.map((track) => [track.name, track.kind, track.muted, track.volume, track.pan])).toEqual([
      ['Take 1', 'audio', false, 0.5, -0.5],
      ['Take 2', 'audio', true, 1, 0],
    ]);
    // The recorded length, as the session writes it for the take placed at 2 s.
    const regionSeconds = Number(/length="a(\d+)@a564480000"/.exec(session)?.[1]) / 282240000;
    expect(regionSeconds).toBeGreaterThan(0.5);
    expect(first?.clips).toEqual([
      expect.objectContaining({
        startTime: 0,
        duration: regionSeconds,
        mediaPath: 'interchange/Takes/audiofiles/Take1_Take 1-1.wav',
      }),
    ]);
    expect(second?.clips).toEqual([expect.objectContaining({ startTime: 2, duration: regionSeconds, fadeIn: 0.1 })]);
    expect(second?.clips[0]?.startUnknown).toBeUndefined();
  });

  it('refuses a document without a session', () => {
    expect(errorOf(parseArdour('<Other/>', 'x')).message).toBe('Not an Ardour session: no <Session> element.');
  });
});
