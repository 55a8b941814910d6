import { useEffect, useMemo, useRef, useState } from 'react';
import { readEq } from '../../../audio/mixer/levels';
import { createLiveMixer, type LiveMixer } from '../../../studio/mixer/liveMixer';
import { setEqBand, setMasterVolume } from '../../../studio/store/mixerActions';
import { useStudio } from '../../../studio/store/studioStore';
import { Button } from '../../../ui/Button';
import { PlayIcon, StopIcon } from '../../../ui/icons';
import { showNotice } from '../../../ui/notices';
import { Slider } from '../../../ui/Slider';
import { LoudnessPanel } from './LoudnessPanel';
import { MeterLoop } from './meterLoop';
import { gesture } from '../gesture';
import { EqControls, MixerStrip, StripFrame } from './MixerStrip';

const SILENT: readonly [number, number] = [0, 0];
const percent = (value: number) => `${Math.round(value * 100)}%`;

/** The mixer: a strip per track (buses and VCAs included), the master, and the loudness panel. */
export function MixerView() {
  const tracks = useStudio((s) => s.project.tracks);
  const masterVolume = useStudio((s) => s.project.masterVolume);
  const masterEq = useStudio((s) => s.project.masterEq);
  const mixer = useRef<LiveMixer | null>(null);
  const meters = useMemo(() => new MeterLoop(), []);
  const [previewing, setPreviewing] = useState(false);

  useEffect(() => {
    const live = createLiveMixer();
    mixer.current = live;
    meters.start();
    return () => {
      meters.stop();
      live.dispose();
      mixer.current = null;
    };
  }, [meters]);

  const togglePreview = async () => {
    const live = mixer.current;
    if (!live) return;
    if (previewing) {
      live.stopPreview();
      setPreviewing(false);
    } else if (await live.startPreview()) setPreviewing(true);
    else showNotice({ kind: 'error', title: 'Audio could not start in this browser.' });
  };
  const peaksOf = (trackId: string) => () => mixer.current?.graph.strip(trackId)?.getPeaks(performance.now()) ?? SILENT;
  const readLoudness = useMemo(() => () => mixer.current?.loudness() ?? null, []);

  return (
    <div className="flex h-full flex-col gap-2 p-3">
      <div className="flex items-center gap-3">
        <Button onClick={() => void togglePreview()} aria-pressed={previewing}>
          {previewing ? <StopIcon aria-hidden /> : <PlayIcon aria-hidden />}
          {previewing ? 'Stop preview' : 'Preview mix'}
        </Button>
        <p className="text-xs text-fg-muted">Plays a test tone on every audio and MIDI track through the mixer.</p>
      </div>
      <div className="flex min-h-0 flex-1 gap-2">
        <div className="flex min-w-0 flex-1 gap-2 overflow-x-auto pb-2">
          {tracks.map((track) => (
            <MixerStrip
              key={track.id}
              track={track}
              tracks={tracks}
              meterRef={(canvas) => meters.register(track.id, canvas, peaksOf(track.id))}
            />
          ))}
          <StripFrame
            name="Master"
            color="#e7e9ee"
            meterRef={(canvas) => meters.register('master', canvas, () => mixer.current?.graph.masterPeaks() ?? SILENT)}
            fader={
              <div {...gesture('Master volume')}>
                <Slider
                  label="Master volume"
                  caption="Volume"
                  value={Math.min(1, masterVolume)}
                  range={{ min: 0, max: 1, step: 0.01 }}
                  format={percent}
                  orientation="vertical"
                  onChange={setMasterVolume}
                />
              </div>
            }
          >
            <EqControls owner="Master" eq={readEq(masterEq)} onChange={(band, db) => setEqBand(null, band, db)} />
          </StripFrame>
        </div>
        <LoudnessPanel read={readLoudness} />
      </div>
    </div>
  );
}
