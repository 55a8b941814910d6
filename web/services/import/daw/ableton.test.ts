import { describe, expect, it } from 'vitest';
import { nth, valueOf, errorOf } from '../testing/fixtures';
import { parseAbleton } from './ableton';

/** A Live set with the master tempo, tempo events (beat, bpm) and tracks written inside <Tracks>. */
function liveSet(options: { tempo?: number; events?: [number, number][]; tracks?: string; extra?: string }): string {
  const events = (options.events ?? []).map(
    ([beat, bpm], id) => `<FloatEvent Id="${id}" Time="${beat}" Value="${bpm}"/>`,
  );
  return `<?xml version="1.0"?>
<Ableton Creator="Ableton Live 11.3.4">
  <LiveSet>
    <Tracks>${options.tracks ?? ''}</Tracks>
    <MasterTrack>
      <DeviceChain><Mixer>
        <Volume><Manual Value="0.7"/></Volume>
        <Tempo><Manual Value="${options.tempo ?? 120}"/><AutomationTarget Id="8"/>
          <ArrangerAutomation><Events>${events.join('')}</Events></ArrangerAutomation>
        </Tempo>
      </Mixer></DeviceChain>
    </MasterTrack>
    ${options.extra ?? ''}
  </LiveSet>
</Ableton>`;
}

function midiClip(
  start: number,
  end: number,
  loop: { start: number; end: number; on: boolean },
  notes: [number, number][],
): string {
  const events = notes.map(
    ([time, duration]) => `<MidiNoteEvent Time="${time}" Duration="${duration}" Velocity="90" IsEnabled="true"/>`,
  );
  return `<MidiClip Id="0" Time="${start}">
    <CurrentStart Value="${start}"/><CurrentEnd Value="${end}"/><Name Value="Riff"/>
    <Loop><LoopStart Value="${loop.start}"/><LoopEnd Value="${loop.end}"/><StartRelative Value="0"/><LoopOn Value="${loop.on}"/></Loop>
    <Notes><KeyTracks><KeyTrack Id="0"><Notes>${events.join('')}</Notes><MidiKey Value="60"/></KeyTrack></KeyTracks></Notes>
  </MidiClip>`;
}

function midiTrack(clips: string, name = 'Keys'): string {
  return `<MidiTrack Id="1"><Name><EffectiveName Value="${name}"/></Name>
    <DeviceChain>
      <Mixer><Volume><Manual Value="0.5"/></Volume><Pan><Manual Value="-0.25"/></Pan><Speaker><Manual Value="false"/></Speaker></Mixer>
      <MainSequencer><ClipTimeable><ArrangerAutomation><Events>${clips}</Events></ArrangerAutomation></ClipTimeable></MainSequencer>
      <DeviceChain><Devices><OriginalSimpler Id="1"><Player><Huge/></Player></OriginalSimpler><Eq8 Id="2"/></Devices></DeviceChain>
    </DeviceChain>
  </MidiTrack>`;
}

describe('Ableton Live sets', () => {
  it('takes a tempo event at beat 0 as the starting tempo, with no tempo changes', () => {
    const set = valueOf(
      parseAbleton(
        liveSet({
          tempo: 128,
          events: [
            [-63072000, 128],
            [0, 140],
          ],
        }),
        'Song',
      ),
    );
    expect([set.bpm, set.tempoChanges, set.producer, set.masterVolume]).toEqual([
      140,
      undefined,
      'Ableton Live 11.3.4',
      0.7,
    ]);
  });

  it('places beat 40 after a change to 100 at beat 32 at 32 × 60 ÷ 140 + 8 × 60 ÷ 100 seconds', () => {
    const tracks = midiTrack(midiClip(40, 44, { start: 0, end: 4, on: false }, []));
    const set = valueOf(parseAbleton(liveSet({ tempo: 140, events: [[32, 100]], tracks }), 'Song'));
    expect(set.tempoChanges).toEqual([
      { time: 0, bpm: 140 },
      { time: (32 * 60) / 140, bpm: 100 },
    ]);
    expect(nth(set.tracks, 0).clips[0]?.startTime).toBeCloseTo((32 * 60) / 140 + (8 * 60) / 100, 9);
    expect(set.warnings).toContain('Tempo map imported with 2 tempo changes');
  });

  it('repeats a looped 4-beat pattern four times over a 16-beat clip', () => {
    const tracks = midiTrack(
      midiClip(0, 16, { start: 0, end: 4, on: true }, [
        [0, 1],
        [2, 3],
      ]),
    );
    const set = valueOf(parseAbleton(liveSet({ tempo: 120, tracks }), 'Song'));
    const track = nth(set.tracks, 0);
    const notes = nth(track.clips, 0).midiNotes ?? [];
    expect(notes.map((note) => [note.startTime, note.duration])).toEqual([
      [0, 0.5],
      [1, 1.5],
      [2, 0.5],
      [3, 1.5],
      [4, 0.5],
      [5, 1.5],
      [6, 0.5],
      [7, 1],
    ]);
    expect(track).toMatchObject({
      name: 'Keys',
      kind: 'midi',
      volume: 0.5,
      pan: -0.25,
      muted: true,
      deviceNames: ['OriginalSimpler', 'Eq8'],
    });
  });

  it('warns about Session-view clips of a track without arrangement clips', () => {
    const tracks = `<AudioTrack Id="2"><Name><UserName Value=""/></Name><DeviceChain><MainSequencer>
      <ClipSlotList><ClipSlot><ClipSlot><Value><AudioClip Id="1"/></Value></ClipSlot></ClipSlot><ClipSlot><ClipSlot><Value><AudioClip Id="2"/></Value></ClipSlot></ClipSlot></ClipSlotList>
    </MainSequencer></DeviceChain></AudioTrack>`;
    const set = valueOf(parseAbleton(liveSet({ tracks }), 'Song'));
    expect(nth(set.tracks, 0)).toMatchObject({ name: 'Audio 1', clips: [] });
    expect(set.warnings).toContain('"Audio 1": 2 Session-view clip(s) skipped — only the Arrangement is imported');
  });

  it('reads an audio clip: file references, warp markers, fades and pitch', () => {
    const clip = `<AudioClip Id="0" Time="8">
      <CurrentStart Value="8"/><CurrentEnd Value="16"/><Name Value="Loop"/><Disabled Value="false"/>
      <Loop><LoopStart Value="2"/><LoopEnd Value="10"/><StartRelative Value="0"/><LoopOn Value="false"/></Loop>
      <SampleRef><FileRef><RelativePath Value="Samples/Imported/loop.wav"/><Path Value="/Users/me/loop.wav"/><Name Value="loop.wav"/></FileRef></SampleRef>
      <IsWarped Value="true"/>
      <WarpMarkers><WarpMarker SecTime="0" BeatTime="0"/><WarpMarker SecTime="4" BeatTime="8"/></WarpMarkers>
      <Fades><FadeInLength Value="0.1"/><FadeOutLength Value="10"/></Fades>
      <PitchCoarse Value="-3"/><PitchFine Value="50"/>
    </AudioClip>`;
    const tracks = `<AudioTrack Id="3"><DeviceChain><MainSequencer><Sample><ArrangerAutomation><Events>${clip}</Events></ArrangerAutomation></Sample></MainSequencer></DeviceChain></AudioTrack>`;
    const set = valueOf(parseAbleton(liveSet({ tracks }), 'Song'));
    expect(nth(nth(set.tracks, 0).clips, 0)).toEqual({
      name: 'Loop',
      startTime: 4,
      duration: 4,
      offset: 1,
      muted: false,
      loopEnabled: false,
      mediaPath: 'Samples/Imported/loop.wav',
      mediaPathFallbacks: ['/Users/me/loop.wav', 'loop.wav'],
      originalBpm: 120,
      fadeIn: 0.1,
      fadeOut: 2,
      pitchShift: -2.5,
    });
  });

  it('brings a master tempo above 400 BPM down to 400 with a warning, and converts notes at 400', () => {
    const tracks = midiTrack(midiClip(0, 8, { start: 0, end: 8, on: false }, [[4, 1]]));
    const set = valueOf(parseAbleton(liveSet({ tempo: 800, tracks }), 'Song'));
    expect(set.bpm).toBe(400);
    expect(set.warnings).toContain('Tempos outside 20–400 BPM were brought into that range (800 BPM became 400 BPM)');
    expect(nth(set.tracks, 0).clips[0]?.midiNotes?.[0]).toMatchObject({ startTime: 0.6, duration: 0.15 });
  });

  it('falls back to 120 BPM for a master tempo the format does not accept', () => {
    const set = valueOf(parseAbleton(liveSet({ tempo: 5000 }), 'Song'));
    expect([set.bpm, set.warnings]).toEqual([120, ['Master tempo in the set was 5000 — imported at 120 BPM instead']]);
  });

  it.each([
    ['<Other/>', 'Not an Ableton Live Set'],
    ['<Ableton><Nothing/></Ableton>', 'Live Set contains no <LiveSet> element'],
  ])('refuses %s', (text, message) => {
    expect(errorOf(parseAbleton(text, 'x'))).toEqual({ name: 'DawImportError', message });
  });
});
