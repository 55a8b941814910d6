/**
 * One clip in its track lane: fade handles (drag, or arrow keys) with their shape menus, the curve
 * of each fade, a clip-gain line, and the clip menu with reverse, pitch, stretch and gain.
 */
import { useRef, useState, type CSSProperties, type KeyboardEvent, type PointerEvent } from 'react';
import { fitFadeLengths } from '../../../audio/clips/crossfades';
import { FADE_SHAPES, fadeInGain } from '../../../audio/clips/fadeLaws';
import { dbToGain, gainToDb } from '../../../audio/decibels';
import type { ClipRef } from '../../../studio/edit/clips';
import type { Clip, FadeShape } from '../../../studio/model/types';
import * as actions from '../../../studio/store/clipActions';
import { classes } from '../../../ui/classes';
import { MoreIcon } from '../../../ui/icons';
import {
  Menu,
  MenuCheckboxItem,
  MenuItem,
  MenuLabel,
  MenuRadioGroup,
  MenuRadioItem,
  MenuSeparator,
} from '../../../ui/Menu';

const SHAPE_NAMES: Record<FadeShape, string> = {
  linear: 'Linear',
  'equal-power': 'Equal power',
  exponential: 'Exponential',
  logarithmic: 'Logarithmic',
  's-curve': 'S-curve',
};
const STRETCH_FACTORS = [0.5, 0.75, 1, 1.25, 1.5, 2];
const PITCH_STEPS: [number, string][] = [
  [1, 'Pitch up a semitone'],
  [-1, 'Pitch down a semitone'],
  [12, 'Pitch up an octave'],
  [-12, 'Pitch down an octave'],
];
/** The gain line spans 0 (lane bottom) to 2 (lane top). */
const GAIN_LINE_TOP = 2;
const KEY_FADE_STEP_SECONDS = 0.1;
const KEY_GAIN_STEP_DB = 0.5;
const CURVE_POINTS = 24;

const seconds = (value: number) => `${Math.round(value * 100) / 100}s`;
const decibels = (gain: number) => (gain <= 0 ? '−∞ dB' : `${gainToDb(gain).toFixed(1)} dB`);

/** Follows the pointer from a handle and hands back the value it settles on once, at release. */
function useHandleDrag(read: (event: PointerEvent, origin: { x: number; y: number; value: number }) => number) {
  const origin = useRef<{ x: number; y: number; value: number } | null>(null);
  const [value, setValue] = useState<number | null>(null);
  return {
    value,
    start(event: PointerEvent, current: number) {
      event.stopPropagation();
      event.currentTarget.setPointerCapture(event.pointerId);
      origin.current = { x: event.clientX, y: event.clientY, value: current };
      setValue(current);
    },
    move(event: PointerEvent) {
      if (origin.current) setValue(read(event, origin.current));
    },
    end(commit: (value: number) => void) {
      if (origin.current && value !== null && value !== origin.current.value) commit(value);
      origin.current = null;
      setValue(null);
    },
  };
}

/** A small square handle that is also a slider for the keyboard. */
function Handle({
  label,
  valueText,
  value,
  max,
  className,
  style,
  onKeyStep,
  drag,
  onCommit,
  current,
}: {
  label: string;
  valueText: string;
  value: number;
  max: number;
  className: string;
  style: CSSProperties;
  onKeyStep: (direction: 1 | -1) => void;
  drag: ReturnType<typeof useHandleDrag>;
  onCommit: (value: number) => void;
  current: number;
}) {
  const onKeyDown = (event: KeyboardEvent) => {
    const direction = { ArrowRight: 1, ArrowUp: 1, ArrowLeft: -1, ArrowDown: -1 }[event.key] as 1 | -1 | undefined;
    if (!direction) return;
    event.preventDefault();
    event.stopPropagation();
    onKeyStep(direction);
  };
  return (
    <div
      role="slider"
      tabIndex={0}
      aria-label={label}
      aria-valuemin={0}
      aria-valuemax={max}
      aria-valuenow={Math.round(value * 1000) / 1000}
      aria-valuetext={valueText}
      title={`${label}: ${valueText}`}
      onKeyDown={onKeyDown}
      onClick={(event) => event.stopPropagation()}
      onPointerDown={(event) => drag.start(event, current)}
      onPointerMove={drag.move}
      onPointerUp={() => drag.end(onCommit)}
      onPointerCancel={() => drag.end(() => {})}
      className={classes(
        'absolute z-10 touch-none outline-none focus-visible:ring-2 focus-visible:ring-accent',
        className,
      )}
      style={style}
    />
  );
}

/** One fade: shaded above its curve, with the curve drawn. */
function FadeArea({ curve, from, to }: { curve: string; from: number; to: number }) {
  return (
    <>
      <polygon points={`${from},0 ${curve} ${to},0`} className="fill-black/40" />
      <polyline
        points={curve}
        className="fill-none stroke-white/80"
        strokeWidth={1}
        vectorEffect="non-scaling-stroke"
      />
    </>
  );
}

/** The faded parts of the clip. */
function FadeCurves({
  fadeIn,
  fadeOut,
  inShape,
  outShape,
  width,
}: {
  fadeIn: number;
  fadeOut: number;
  inShape?: FadeShape;
  outShape?: FadeShape;
  width: number;
}) {
  const points = (from: number, to: number, gainAt: (t: number) => number) =>
    Array.from({ length: CURVE_POINTS + 1 }, (_, i) => {
      const t = i / CURVE_POINTS;
      return `${from + (to - from) * t},${100 - 100 * gainAt(t)}`;
    }).join(' ');
  return (
    <svg
      className="pointer-events-none absolute inset-0 h-full w-full"
      viewBox={`0 0 ${width} 100`}
      preserveAspectRatio="none"
      aria-hidden
    >
      {fadeIn > 0 && <FadeArea curve={points(0, fadeIn, (t) => fadeInGain(inShape, t))} from={0} to={fadeIn} />}
      {fadeOut > 0 && (
        <FadeArea
          curve={points(width - fadeOut, width, (t) => fadeInGain(outShape, 1 - t))}
          from={width - fadeOut}
          to={width}
        />
      )}
    </svg>
  );
}

function ShapeMenu({
  label,
  shape,
  onShape,
  className,
}: {
  label: string;
  shape: FadeShape;
  onShape: (shape: FadeShape) => void;
  className: string;
}) {
  return (
    <Menu
      label={label}
      trigger={
        <button
          type="button"
          aria-label={label}
          title={`${label}: ${SHAPE_NAMES[shape]}`}
          onClick={(event) => event.stopPropagation()}
          className={classes(
            'absolute bottom-0.5 z-10 h-3.5 w-3.5 rounded-sm bg-black/30 text-[9px] leading-none text-white hover:bg-black/60',
            className,
          )}
        >
          ⌒
        </button>
      }
    >
      <MenuLabel>{label}</MenuLabel>
      <MenuRadioGroup value={shape} onValueChange={(value) => onShape(value as FadeShape)}>
        {FADE_SHAPES.map((s) => (
          <MenuRadioItem key={s} value={s}>
            {SHAPE_NAMES[s]}
          </MenuRadioItem>
        ))}
      </MenuRadioGroup>
    </Menu>
  );
}

function ClipMenu({ clip, clipRef }: { clip: Clip; clipRef: ClipRef }) {
  const pitch = clip.pitchShift ?? 0;
  const stretch = clip.timeStretch ?? 1;
  const hasAudio = Boolean(clip.audioUrl);
  return (
    <Menu
      label={`Clip menu for ${clip.name}`}
      align="end"
      trigger={
        <button
          type="button"
          aria-label={`Clip menu for ${clip.name}`}
          onClick={(event) => event.stopPropagation()}
          className="absolute top-0.5 right-0.5 z-20 flex h-4 w-5 items-center justify-center rounded bg-black/20 text-[#0b0d10] hover:bg-black/40 [&_svg]:size-3.5"
        >
          <MoreIcon aria-hidden />
        </button>
      }
    >
      <MenuLabel>{clip.name}</MenuLabel>
      <MenuCheckboxItem
        checked={Boolean(clip.reversed)}
        disabled={!hasAudio}
        onCheckedChange={() => actions.reverseClip(clipRef)}
      >
        Reverse
      </MenuCheckboxItem>
      <MenuSeparator />
      <MenuLabel>Pitch: {pitch > 0 ? `+${pitch}` : pitch} st</MenuLabel>
      {PITCH_STEPS.map(([by, text]) => (
        <MenuItem key={text} disabled={!hasAudio} onSelect={() => actions.pitchShiftClip(clipRef, pitch + by)}>
          {text}
        </MenuItem>
      ))}
      <MenuItem disabled={!hasAudio || pitch === 0} onSelect={() => actions.pitchShiftClip(clipRef, 0)}>
        Reset pitch
      </MenuItem>
      <MenuSeparator />
      <MenuLabel>Time stretch</MenuLabel>
      <MenuRadioGroup value={String(stretch)} onValueChange={(value) => actions.stretchClip(clipRef, Number(value))}>
        {STRETCH_FACTORS.map((factor) => (
          <MenuRadioItem key={factor} value={String(factor)} disabled={!hasAudio}>
            {factor}× length
          </MenuRadioItem>
        ))}
      </MenuRadioGroup>
      <MenuSeparator />
      <MenuItem onSelect={() => actions.normaliseClipGain(clipRef)}>Normalize clip gain</MenuItem>
    </Menu>
  );
}

export function ClipBox({ clip, trackId, pixelsPerSecond }: { clip: Clip; trackId: string; pixelsPerSecond: number }) {
  const clipRef: ClipRef = { trackId, clipId: clip.id };
  const width = Math.max(24, clip.duration * pixelsPerSecond);
  const laneHeight = useRef<HTMLLIElement>(null);
  const fadeInDrag = useHandleDrag((event, origin) =>
    Math.max(0, origin.value + (event.clientX - origin.x) / pixelsPerSecond),
  );
  const fadeOutDrag = useHandleDrag((event, origin) =>
    Math.max(0, origin.value - (event.clientX - origin.x) / pixelsPerSecond),
  );
  const gainDrag = useHandleDrag((event, origin) => {
    const height = laneHeight.current?.clientHeight ?? 40;
    return Math.max(0, origin.value - ((event.clientY - origin.y) / height) * GAIN_LINE_TOP);
  });
  const shown = fitFadeLengths(fadeInDrag.value ?? clip.fadeIn, fadeOutDrag.value ?? clip.fadeOut, clip.duration);
  const volume = gainDrag.value ?? clip.volume;
  const editable = !clip.locked;
  const inShape = clip.fadeInShape ?? 'linear';
  const outShape = clip.fadeOutShape ?? 'linear';
  const fadeInX = shown.fadeIn * pixelsPerSecond;
  const fadeOutX = shown.fadeOut * pixelsPerSecond;
  const gainY = `${(1 - Math.min(volume, GAIN_LINE_TOP) / GAIN_LINE_TOP) * 100}%`;
  const name = clip.name;
  const pitch = clip.pitchShift ?? 0;
  return (
    <li
      ref={laneHeight}
      aria-label={`Clip ${name}`}
      data-clip-id={clip.id}
      className="group absolute inset-y-1 overflow-hidden rounded border border-black/20 text-2xs font-medium whitespace-nowrap text-[#0b0d10]"
      style={{ left: clip.startTime * pixelsPerSecond, width, backgroundColor: clip.color }}
    >
      <FadeCurves fadeIn={fadeInX} fadeOut={fadeOutX} inShape={inShape} outShape={outShape} width={width} />
      <span className="relative block truncate px-1.5 py-0.5 pr-6">
        {clip.reversed && <span title="Reversed">◀ </span>}
        {name} · {seconds(clip.startTime)}–{seconds(clip.startTime + clip.duration)}
        {pitch !== 0 && ` · ${pitch > 0 ? '+' : ''}${pitch} st`}
        {(clip.timeStretch ?? 1) !== 1 && ` · ${clip.timeStretch}×`}
      </span>
      <div className="pointer-events-none absolute inset-x-0 h-px bg-black/60" style={{ top: gainY }} aria-hidden />
      {editable && (
        <>
          <Handle
            label={`Clip gain of ${name}`}
            valueText={decibels(volume)}
            value={volume}
            max={4}
            className="inset-x-3 h-2 -translate-y-1/2 cursor-ns-resize"
            style={{ top: gainY }}
            onKeyStep={(d) => actions.setClipGain(clipRef, dbToGain(gainToDb(clip.volume) + d * KEY_GAIN_STEP_DB))}
            drag={gainDrag}
            current={clip.volume}
            onCommit={(v) => actions.setClipGain(clipRef, v)}
          />
          <Handle
            label={`Fade in of ${name}`}
            valueText={seconds(shown.fadeIn)}
            value={shown.fadeIn}
            max={clip.duration}
            className="top-0 h-2.5 w-2.5 -translate-x-1/2 cursor-ew-resize rounded-sm border border-black/50 bg-white"
            style={{ left: Math.max(5, fadeInX) }}
            onKeyStep={(d) =>
              actions.setClipFades(clipRef, { fadeIn: Math.max(0, clip.fadeIn + d * KEY_FADE_STEP_SECONDS) })
            }
            drag={fadeInDrag}
            current={clip.fadeIn}
            onCommit={(v) => actions.setClipFades(clipRef, { fadeIn: v })}
          />
          <Handle
            label={`Fade out of ${name}`}
            valueText={seconds(shown.fadeOut)}
            value={shown.fadeOut}
            max={clip.duration}
            className="top-0 h-2.5 w-2.5 translate-x-1/2 cursor-ew-resize rounded-sm border border-black/50 bg-white"
            style={{ right: Math.max(5, fadeOutX) }}
            onKeyStep={(d) =>
              actions.setClipFades(clipRef, { fadeOut: Math.max(0, clip.fadeOut + d * KEY_FADE_STEP_SECONDS) })
            }
            drag={fadeOutDrag}
            current={clip.fadeOut}
            onCommit={(v) => actions.setClipFades(clipRef, { fadeOut: v })}
          />
          <ShapeMenu
            label={`Fade-in shape of ${name}`}
            shape={inShape}
            className="left-0.5"
            onShape={(fadeInShape) => actions.setClipFades(clipRef, { fadeInShape })}
          />
          <ShapeMenu
            label={`Fade-out shape of ${name}`}
            shape={outShape}
            className="right-0.5"
            onShape={(fadeOutShape) => actions.setClipFades(clipRef, { fadeOutShape })}
          />
          <ClipMenu clip={clip} clipRef={clipRef} />
        </>
      )}
    </li>
  );
}
