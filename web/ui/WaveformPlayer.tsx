import { useEffect, useRef, useState, type KeyboardEvent, type PointerEvent } from 'react';
import { computePeaks, type Peaks } from '../audio/analysis/peaks';
import { classes } from './classes';
import { formatClock } from './clock';
import { IconButton } from './IconButton';
import { PauseIcon, PlayIcon } from './icons';

const BINS = 600;
const SEEK_STEP_SECONDS = 5;

/** The overview of the audio at `src`, or null while loading or when it cannot be decoded. */
function usePeaks(src: string): Peaks | null {
  const [peaks, setPeaks] = useState<{ src: string; peaks: Peaks } | null>(null);
  useEffect(() => {
    const controller = new AbortController();
    void (async () => {
      try {
        const bytes = await (await fetch(src, { signal: controller.signal })).arrayBuffer();
        const audio = await new OfflineAudioContext(1, 1, 44_100).decodeAudioData(bytes);
        const channels = Array.from({ length: audio.numberOfChannels }, (_, i) => audio.getChannelData(i));
        if (!controller.signal.aborted) setPeaks({ src, peaks: computePeaks(channels, BINS) });
      } catch {
        // Playback does not need the overview: the player shows a flat line instead.
      }
    })();
    return () => controller.abort();
  }, [src]);
  return peaks?.src === src ? peaks.peaks : null;
}

function cssColour(element: Element, name: string): string {
  return getComputedStyle(element).getPropertyValue(name).trim();
}

function drawWaveform(canvas: HTMLCanvasElement, peaks: Peaks | null, playedFraction: number): void {
  const context = canvas.getContext('2d');
  if (!context) return;
  const { width, height } = canvas.getBoundingClientRect();
  const scale = window.devicePixelRatio || 1;
  canvas.width = Math.max(1, Math.round(width * scale));
  canvas.height = Math.max(1, Math.round(height * scale));
  context.scale(scale, scale);
  context.clearRect(0, 0, width, height);
  const middle = height / 2;
  const played = cssColour(canvas, '--color-accent');
  const ahead = cssColour(canvas, '--color-fg-subtle');
  const playedX = playedFraction * width;
  if (!peaks || peaks.max.length === 0) {
    context.fillStyle = ahead;
    context.fillRect(0, middle - 0.5, width, 1);
    return;
  }
  const bins = peaks.max.length;
  const barWidth = width / bins;
  for (let bin = 0; bin < bins; bin++) {
    const x = bin * barWidth;
    const top = middle - Math.max(0, peaks.max[bin] ?? 0) * middle;
    const bottom = middle - Math.min(0, peaks.min[bin] ?? 0) * middle;
    context.fillStyle = x < playedX ? played : ahead;
    context.fillRect(x, top, Math.max(1, barWidth - 0.25), Math.max(1, bottom - top));
  }
  context.fillStyle = cssColour(canvas, '--color-fg');
  context.fillRect(Math.min(width - 1, playedX), 0, 1, height);
}

/**
 * A player for one piece of audio: play and pause, its waveform drawn from min/max peaks with the
 * played part in the accent colour, and a position to click or move by arrow keys (5 s steps).
 */
export function WaveformPlayer({
  src,
  label,
  autoPlay = false,
  className,
  onError,
}: {
  src: string;
  /** What is playing, for the controls' accessible names. */
  label: string;
  autoPlay?: boolean;
  className?: string;
  onError?: (message: string) => void;
}) {
  const audio = useRef<HTMLAudioElement>(null);
  const canvas = useRef<HTMLCanvasElement>(null);
  const peaks = usePeaks(src);
  const [playing, setPlaying] = useState(false);
  const [position, setPosition] = useState(0);
  const [duration, setDuration] = useState(0);
  const fraction = duration > 0 ? Math.min(1, position / duration) : 0;

  useEffect(() => {
    if (canvas.current) drawWaveform(canvas.current, peaks, fraction);
  }, [peaks, fraction]);

  useEffect(() => {
    const element = canvas.current;
    if (!element) return;
    const observer = new ResizeObserver(() => drawWaveform(element, peaks, fraction));
    observer.observe(element);
    return () => observer.disconnect();
  }, [peaks, fraction]);

  // The position is read every frame while playing: "timeupdate" fires only a few times a second.
  useEffect(() => {
    if (!playing) return;
    let frame = requestAnimationFrame(function tick() {
      setPosition(audio.current?.currentTime ?? 0);
      frame = requestAnimationFrame(tick);
    });
    return () => cancelAnimationFrame(frame);
  }, [playing]);

  const toggle = () => {
    const element = audio.current;
    if (!element) return;
    if (element.paused) {
      element.play().catch((error: unknown) => onError?.(error instanceof Error ? error.message : String(error)));
    } else element.pause();
  };

  const seek = (seconds: number) => {
    const element = audio.current;
    if (!element || duration <= 0) return;
    element.currentTime = Math.min(duration, Math.max(0, seconds));
    setPosition(element.currentTime);
  };

  const seekByPointer = (event: PointerEvent<HTMLDivElement>) => {
    const box = event.currentTarget.getBoundingClientRect();
    seek(((event.clientX - box.left) / box.width) * duration);
  };

  const seekByKey = (event: KeyboardEvent<HTMLDivElement>) => {
    const moves: Record<string, number> = {
      ArrowLeft: position - SEEK_STEP_SECONDS,
      ArrowDown: position - SEEK_STEP_SECONDS,
      ArrowRight: position + SEEK_STEP_SECONDS,
      ArrowUp: position + SEEK_STEP_SECONDS,
      Home: 0,
      End: duration,
    };
    const target = moves[event.key];
    if (target === undefined) return;
    event.preventDefault();
    seek(target);
  };

  return (
    <div className={classes('flex items-center gap-3 rounded-lg border border-line bg-panel p-3', className)}>
      <IconButton
        icon={playing ? PauseIcon : PlayIcon}
        label={playing ? `Pause ${label}` : `Play ${label}`}
        variant="primary"
        size="lg"
        className="rounded-full"
        onClick={toggle}
      />
      <div
        role="slider"
        tabIndex={0}
        aria-label={`Position in ${label}`}
        aria-valuemin={0}
        aria-valuemax={Math.round(duration)}
        aria-valuenow={Math.round(position * 10) / 10}
        aria-valuetext={`${formatClock(position)} of ${formatClock(duration)}`}
        data-loaded={peaks !== null}
        onPointerDown={seekByPointer}
        onKeyDown={seekByKey}
        className="h-16 min-w-0 flex-1 cursor-pointer rounded"
      >
        <canvas ref={canvas} aria-hidden className="size-full" />
      </div>
      <span className="w-24 shrink-0 text-right text-xs text-fg-muted tabular-nums">
        {formatClock(position)} / {formatClock(duration)}
      </span>
      <audio
        ref={audio}
        src={src}
        autoPlay={autoPlay}
        preload="auto"
        onPlay={() => setPlaying(true)}
        onPause={() => setPlaying(false)}
        onEnded={() => {
          setPlaying(false);
          setPosition(audio.current?.duration ?? 0);
        }}
        onLoadedMetadata={(event) => setDuration(event.currentTarget.duration || 0)}
        onDurationChange={(event) => setDuration(event.currentTarget.duration || 0)}
        onEmptied={() => {
          setPlaying(false);
          setPosition(0);
          setDuration(0);
        }}
        onError={() => onError?.('This audio could not be played.')}
      />
    </div>
  );
}
