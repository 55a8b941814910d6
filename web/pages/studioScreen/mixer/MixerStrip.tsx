import type { ReactNode } from 'react';
import { DEFAULT_FADER_VOLUME, EQ_RANGE_DB, panLabel, readEq } from '../../../audio/mixer/levels';
import type { EqBand, EqSettings } from '../../../audio/mixer/types';
import type { Track } from '../../../studio/model/types';
import { removeSend, setEqBand, setSend, setTrackOutput } from '../../../studio/store/mixerActions';
import { updateTrack } from '../../../studio/store/trackActions';
import { classes } from '../../../ui/classes';
import { IconButton } from '../../../ui/IconButton';
import { DeleteIcon } from '../../../ui/icons';
import { Knob } from '../../../ui/Knob';
import { Slider } from '../../../ui/Slider';
import { gesture } from '../gesture';
import { MuteSoloButtons } from '../StateButton';

const FADER_RANGE = { min: 0, max: 1, step: 0.01 };
const PAN_RANGE = { min: -1, max: 1, step: 0.01 };
const EQ_RANGE = { min: -EQ_RANGE_DB, max: EQ_RANGE_DB, step: 0.1 };
const BAND_LABELS: Record<EqBand, string> = { low: 'Low', mid: 'Mid', high: 'High' };
const SEND_RANGE = { min: 0, max: 1, step: 0.01 };
const percent = (value: number) => `${Math.round(value * 100)}%`;
const decibels = (value: number) => `${value > 0 ? '+' : ''}${value.toFixed(1)}`;
const SELECT_CLASSES =
  'h-6 w-full rounded border border-line bg-raised px-1 text-2xs text-fg hover:border-line-strong focus-visible:outline-focus';

export function EqControls({
  owner,
  eq,
  onChange,
}: {
  owner: string;
  eq: EqSettings;
  onChange: (band: EqBand, db: number) => void;
}) {
  return (
    <div className="flex justify-between" role="group" aria-label={`EQ of ${owner}`}>
      {(['low', 'mid', 'high'] as const).map((band) => (
        <div key={band} {...gesture(`${owner} EQ`)}>
          <Knob
            label={BAND_LABELS[band]}
            value={eq[band]}
            range={EQ_RANGE}
            defaultValue={0}
            format={decibels}
            size={28}
            onChange={(db) => onChange(band, db)}
          />
        </div>
      ))}
    </div>
  );
}

/** The strip's body shared by tracks and master: a name, controls, and the fader beside its meter. */
export function StripFrame({
  name,
  color,
  children,
  fader,
  meterRef,
  muted,
}: {
  name: string;
  color: string;
  children: ReactNode;
  fader: ReactNode;
  meterRef: (canvas: HTMLCanvasElement | null) => void;
  muted?: boolean;
}) {
  return (
    <section
      aria-label={`Strip ${name}`}
      className={classes(
        'flex w-28 shrink-0 flex-col gap-2 rounded-md border border-line bg-panel p-2',
        muted && 'opacity-60',
      )}
      style={{ borderTopColor: color, borderTopWidth: 3 }}
    >
      <h3 className="shrink-0 truncate text-xs font-semibold" title={name}>
        {name}
      </h3>
      <div className="flex min-h-0 flex-1 flex-col gap-2 overflow-y-auto">{children}</div>
      <div className="flex shrink-0 items-end justify-center gap-2">
        {fader}
        <canvas
          ref={meterRef}
          width={13}
          height={128}
          role="img"
          aria-label={`Meter of ${name}`}
          className="rounded-sm"
        />
      </div>
    </section>
  );
}

function Sends({ track, tracks }: { track: Track; tracks: readonly Track[] }) {
  const sends = track.sendRouting ?? [];
  const candidates = tracks.filter(
    (t) =>
      (t.type === 'bus' || t.type === 'folder') && t.id !== track.id && !sends.some((s) => s.targetTrackId === t.id),
  );
  const nameOf = (id: string) => tracks.find((t) => t.id === id)?.name ?? id;
  return (
    <div className="flex flex-col gap-1" role="group" aria-label={`Sends of ${track.name}`}>
      {sends.map((send) => (
        <div key={send.targetTrackId} className="flex flex-col gap-0.5 rounded border border-line p-1">
          <div {...gesture('Send level')}>
            <Slider
              label={`Send to ${nameOf(send.targetTrackId)}`}
              caption={nameOf(send.targetTrackId)}
              value={send.amount}
              range={SEND_RANGE}
              format={percent}
              onChange={(amount) => setSend(track.id, send.targetTrackId, { amount })}
            />
          </div>
          <div className="flex items-center justify-between">
            <button
              type="button"
              aria-pressed={send.preFader}
              aria-label={`Pre-fader send from ${track.name} to ${nameOf(send.targetTrackId)}`}
              onClick={() => setSend(track.id, send.targetTrackId, { preFader: !send.preFader })}
              className={classes(
                'h-5 rounded px-1.5 text-2xs font-medium',
                send.preFader ? 'bg-accent-soft text-accent-text' : 'border border-line text-fg-subtle hover:text-fg',
              )}
            >
              {send.preFader ? 'Pre' : 'Post'}
            </button>
            <IconButton
              icon={DeleteIcon}
              label={`Remove send to ${nameOf(send.targetTrackId)}`}
              onClick={() => removeSend(track.id, send.targetTrackId)}
            />
          </div>
        </div>
      ))}
      {candidates.length > 0 && (
        <select
          aria-label={`Add send from ${track.name}`}
          value=""
          onChange={(event) => event.target.value && setSend(track.id, event.target.value, {})}
          className={SELECT_CLASSES}
        >
          <option value="">Add send…</option>
          {candidates.map((bus) => (
            <option key={bus.id} value={bus.id}>
              {bus.name}
            </option>
          ))}
        </select>
      )}
    </div>
  );
}

export function MixerStrip({
  track,
  tracks,
  meterRef,
}: {
  track: Track;
  tracks: readonly Track[];
  meterRef: (canvas: HTMLCanvasElement | null) => void;
}) {
  const outputs = tracks.filter((t) => (t.type === 'bus' || t.type === 'folder') && t.id !== track.id);
  const output = track.groupId ?? tracks.find((t) => t.busInputIds?.includes(track.id))?.id ?? '';
  const carriesAudio = track.type !== 'vca';
  return (
    <StripFrame
      name={track.name}
      color={track.color}
      meterRef={meterRef}
      muted={track.muted}
      fader={
        <div
          {...gesture(`Fader ${track.name}`)}
          onDoubleClick={() => updateTrack(track.id, { volume: DEFAULT_FADER_VOLUME })}
        >
          <Slider
            label={`Volume of ${track.name}`}
            caption="Volume"
            value={Math.min(1, track.volume)}
            range={FADER_RANGE}
            format={percent}
            orientation="vertical"
            onChange={(volume) => updateTrack(track.id, { volume })}
          />
        </div>
      }
    >
      {carriesAudio && (
        <select
          aria-label={`Output of ${track.name}`}
          value={output}
          onChange={(event) => setTrackOutput(track.id, event.target.value || null)}
          className={SELECT_CLASSES}
        >
          <option value="">Master</option>
          {outputs.map((bus) => (
            <option key={bus.id} value={bus.id}>
              {bus.name}
            </option>
          ))}
        </select>
      )}
      {carriesAudio && (
        <EqControls owner={track.name} eq={readEq(track.eq)} onChange={(band, db) => setEqBand(track.id, band, db)} />
      )}
      {carriesAudio && <Sends track={track} tracks={tracks} />}
      <div className="flex items-center justify-between">
        {carriesAudio ? (
          <div {...gesture(`Pan ${track.name}`)}>
            <Knob
              label="Pan"
              value={track.pan}
              range={PAN_RANGE}
              defaultValue={0}
              format={panLabel}
              size={28}
              onChange={(pan) => updateTrack(track.id, { pan })}
            />
          </div>
        ) : (
          <span />
        )}
        <div className="flex flex-col gap-1">
          <MuteSoloButtons track={track} />
        </div>
      </div>
    </StripFrame>
  );
}
