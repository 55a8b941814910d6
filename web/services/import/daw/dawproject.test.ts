import { describe, expect, it } from 'vitest';
import { errorOf, nth, valueOf } from '../testing/fixtures';
import { parseDawproject } from './dawproject';

const PROJECT = `<?xml version="1.0" encoding="UTF-8"?>
<Project version="1.0">
  <Application name="Bitwig Studio" version="5.2"/>
  <Transport><Tempo unit="bpm" value="90"/><TimeSignature numerator="6" denominator="8"/></Transport>
  <Structure>
    <Track contentType="notes" name="Bass" color="#a0b1c2" id="t1">
      <Channel role="regular" solo="true" id="c1">
        <Devices><Device name="Polysynth"/><ClapPlugin deviceName="Surge XT"/></Devices>
        <Mute value="false"/><Pan unit="normalized" value="0.75" min="0" max="1"/><Volume unit="linear" value="0.6"/>
        <Sends><Send destination="c3" type="post"><Volume value="0.4"/></Send></Sends>
      </Channel>
    </Track>
    <Track contentType="audio" name="Vox" color="blue" id="t2">
      <Channel id="c2"><Mute value="true"/><Pan value="-2"/><Volume value="1"/></Channel>
    </Track>
    <Track name="Reverb" id="t3"><Channel role="effect" id="c3"/></Track>
    <Track name="Master" id="t4"><Channel role="master" id="c4"><Volume value="0.8"/></Channel></Track>
  </Structure>
  <Arrangement>
    <Lanes timeUnit="beats">
      <Lanes track="t1">
        <Clips>
          <Clip time="4" duration="4" name="Line" playStart="1">
            <Notes><Note time="1" duration="1" key="40" vel="1"/><Note time="2" duration="0.5" key="43" channel="2"/><Note time="0.5" duration="1" key="1"/><Note time="9" duration="1" key="50"/><Note key="1"/></Notes>
          </Clip>
        </Clips>
      </Lanes>
      <Lanes track="t2" timeUnit="seconds">
        <Clips>
          <Clip time="1" duration="0" fadeInTime="0.5" enable="false" loopEnd="4">
            <Clips><Clip time="0" duration="3"><Clips><Clip time="0" duration="3" playStart="2">
              <Warps contentTimeUnit="beats"><Audio duration="7.5"><File path="audio/vox.wav"/></Audio></Warps>
            </Clip></Clips></Clip></Clips>
          </Clip>
        </Clips>
      </Lanes>
      <Lanes track="t4"><Clips><Clip time="0" duration="1"/></Clips></Lanes>
      <Markers><Marker time="8" name="Chorus"/></Markers>
      <Points/>
    </Lanes>
  </Arrangement>
  <Scenes/>
</Project>`;

describe('DAWproject', () => {
  it('reads tracks, mixer, sends, devices, clips with notes and nested audio clips', () => {
    const read = valueOf(parseDawproject(PROJECT, '<MetaData><Title>My Song</Title></MetaData>', 'fallback'));
    expect(read).toMatchObject({
      format: 'dawproject',
      producer: 'Bitwig Studio 5.2',
      name: 'My Song',
      bpm: 90,
      timeSignature: [6, 8],
      masterVolume: 0.8,
      markers: [{ name: 'Chorus', time: 16 / 3 }],
      warnings: [
        'Automation curves were skipped — DAWproject automation is not imported yet',
        'Clip-launcher scenes were skipped — only the arrangement is imported',
      ],
    });
    const [bass, vox, reverb] = read.tracks;
    expect(read.tracks).toHaveLength(3);
    expect(bass).toMatchObject({
      name: 'Bass',
      kind: 'midi',
      color: '#a0b1c2',
      volume: 0.6,
      pan: 0.5,
      solo: true,
      muted: false,
      sends: [{ targetName: 'Reverb', amount: 0.4, preFader: false }],
      deviceNames: ['Polysynth', 'Surge XT'],
    });
    const line = nth(bass?.clips ?? [], 0);
    expect([line.startTime, line.duration]).toEqual([8 / 3, 8 / 3]);
    expect(line.midiNotes).toEqual([
      { pitch: 40, velocity: 127, startTime: 0, duration: 2 / 3, channel: 0 },
      { pitch: 43, velocity: 100, startTime: 2 / 3, duration: 1 / 3, channel: 2 },
    ]);
    expect(vox).toMatchObject({ kind: 'audio', muted: true, pan: -1 });
    expect(vox?.color).toBeUndefined();
    expect(vox?.clips).toEqual([
      {
        name: 'Clip',
        startTime: 1,
        duration: 7.5,
        offset: 4 / 3,
        muted: true,
        loopEnabled: true,
        fadeIn: 0.5,
        fadeOut: 0,
        mediaPath: 'audio/vox.wav',
      },
    ]);
    expect(reverb).toMatchObject({ kind: 'bus', clips: [] });
  });

  it('falls back to 120 BPM for a tempo out of range, and warns about a missing arrangement', () => {
    const read = valueOf(
      parseDawproject('<Project><Transport><Tempo value="1200"/></Transport></Project>', undefined, 'Song'),
    );
    expect([read.bpm, read.name, read.producer, read.warnings]).toEqual([
      120,
      'Song',
      'DAWproject',
      [
        'Project tempo was 1200 — imported at 120 BPM instead',
        'Project has no <Arrangement> lanes — imported tracks will be empty',
      ],
    ]);
  });

  it('refuses another document, and ignores metadata that does not parse', () => {
    expect(errorOf(parseDawproject('<Session/>', undefined, 'x')).message).toBe('Not a DAWproject document');
    expect(
      valueOf(parseDawproject('<Project><Arrangement><Lanes/></Arrangement></Project>', '<MetaData><Title>', 'Song'))
        .name,
    ).toBe('Song');
  });
});
