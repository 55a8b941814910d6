import { useEffect, useRef, useState } from 'react';
import { getAnalysers } from '../../../audio/effects/analysisRegistry';
import {
  correlation,
  detectPitch,
  smoothCorrelation,
  spectrumBin,
  tunerReading,
  type TunerReading,
} from '../../../audio/effects/meterReadings';
import type { EffectPanel } from '../../../audio/effects/effectRegistry';

export type MeterKind = Extract<EffectPanel, 'spectrum' | 'phase' | 'tuner'>;

const WIDTH = 240;
const HEIGHT = 96;

const colour = (element: Element, name: string) => getComputedStyle(element).getPropertyValue(name).trim();

/** Runs `frame` on every display frame with the insert's analysers, or with none while nothing plays. */
function useAnalyserFrames(insertId: string, frame: (analysers: readonly AnalyserNode[] | undefined) => void) {
  const latest = useRef(frame);
  latest.current = frame;
  useEffect(() => {
    let handle = requestAnimationFrame(function tick() {
      latest.current(getAnalysers(insertId));
      handle = requestAnimationFrame(tick);
    });
    return () => cancelAnimationFrame(handle);
  }, [insertId]);
}

function prepare(canvas: HTMLCanvasElement | null) {
  const context = canvas?.getContext('2d');
  if (!canvas || !context) return null;
  const scale = window.devicePixelRatio || 1;
  if (canvas.width !== WIDTH * scale) {
    canvas.width = WIDTH * scale;
    canvas.height = HEIGHT * scale;
  }
  context.setTransform(scale, 0, 0, scale, 0, 0);
  context.clearRect(0, 0, WIDTH, HEIGHT);
  return context;
}

function Idle({ text }: { text: string }) {
  return <p className="absolute inset-0 flex items-center justify-center text-xs text-fg-subtle">{text}</p>;
}

function Spectrum({ insertId }: { insertId: string }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const [live, setLive] = useState(false);
  const bins = useRef<Uint8Array<ArrayBuffer>>(new Uint8Array(0));
  useAnalyserFrames(insertId, (analysers) => {
    const analyser = analysers?.[0];
    setLive(Boolean(analyser));
    const context = prepare(canvas.current);
    if (!analyser || !context || !canvas.current) return;
    if (bins.current.length !== analyser.frequencyBinCount) bins.current = new Uint8Array(analyser.frequencyBinCount);
    analyser.getByteFrequencyData(bins.current);
    context.fillStyle = colour(canvas.current, '--color-accent');
    const sampleRate = analyser.context.sampleRate;
    for (let x = 0; x < WIDTH; x++) {
      const level = bins.current[spectrumBin(x, WIDTH, sampleRate, bins.current.length)] ?? 0;
      const height = (level / 255) * HEIGHT;
      context.fillRect(x, HEIGHT - height, 1, height);
    }
  });
  return (
    <div className="relative">
      <canvas ref={canvas} role="img" aria-label="Spectrum" style={{ width: WIDTH, height: HEIGHT }} />
      {!live && <Idle text="Press play to analyse" />}
    </div>
  );
}

function Phase({ insertId, smoothing }: { insertId: string; smoothing: number }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const [live, setLive] = useState(false);
  const shown = useRef(0);
  const reads = useRef<Float32Array<ArrayBuffer>[]>([]);
  useAnalyserFrames(insertId, (analysers) => {
    const [left, right] = analysers ?? [];
    setLive(Boolean(left && right));
    const context = prepare(canvas.current);
    if (!left || !right || !context || !canvas.current) return;
    if (reads.current[0]?.length !== left.fftSize)
      reads.current = [left, right].map((a) => new Float32Array(a.fftSize));
    const [l, r] = reads.current as [Float32Array<ArrayBuffer>, Float32Array<ArrayBuffer>];
    left.getFloatTimeDomainData(l);
    right.getFloatTimeDomainData(r);
    shown.current = smoothCorrelation(shown.current, correlation(l, r), smoothing);
    const middle = WIDTH / 2;
    context.fillStyle = colour(canvas.current, '--color-line');
    context.fillRect(middle, 8, 1, HEIGHT - 40);
    context.fillStyle = colour(canvas.current, shown.current < 0 ? '--color-danger' : '--color-success-text');
    const end = middle + shown.current * (middle - 8);
    context.fillRect(Math.min(middle, end), HEIGHT / 2 - 14, Math.abs(end - middle), 12);
  });
  return (
    <div className="relative">
      <canvas ref={canvas} role="img" aria-label="Phase correlation" style={{ width: WIDTH, height: HEIGHT }} />
      <div className="absolute inset-x-2 bottom-1 flex justify-between text-2xs text-fg-subtle" aria-hidden>
        <span>−1 out of phase</span>
        <span>+1 mono</span>
      </div>
      {!live && <Idle text="Press play to analyse" />}
    </div>
  );
}

function Tuner({ insertId, a4 }: { insertId: string; a4: number }) {
  const [live, setLive] = useState(false);
  const [reading, setReading] = useState<TunerReading | null>(null);
  const frame = useRef(0);
  const read = useRef<Float32Array<ArrayBuffer>>(new Float32Array(0));
  useAnalyserFrames(insertId, (analysers) => {
    const analyser = analysers?.[0];
    setLive(Boolean(analyser));
    if (!analyser || frame.current++ % 3 !== 0) return;
    if (read.current.length !== analyser.fftSize) read.current = new Float32Array(analyser.fftSize);
    analyser.getFloatTimeDomainData(read.current);
    const hz = detectPitch(read.current, analyser.context.sampleRate);
    setReading(hz === null ? null : tunerReading(hz, a4));
  });
  if (!live) {
    return (
      <div className="relative" style={{ width: WIDTH, height: HEIGHT }}>
        <Idle text="Press play to tune" />
      </div>
    );
  }
  const inTune = reading !== null && Math.abs(reading.cents) <= 5;
  return (
    <div className="flex flex-col items-center gap-2 py-2" style={{ width: WIDTH }}>
      <output className={`text-2xl font-semibold tabular-nums ${inTune ? 'text-success-text' : 'text-fg'}`}>
        {reading ? `${reading.name}${reading.octave}` : '—'}
      </output>
      <div className="relative h-2 w-full rounded-full bg-raised" aria-hidden>
        {reading && (
          <span
            className={`absolute top-[-3px] h-3.5 w-1 rounded ${inTune ? 'bg-success-text' : 'bg-fg'}`}
            style={{ left: `${50 + (reading.cents / 50) * 50}%` }}
          />
        )}
      </div>
      <span className="text-xs text-fg-muted tabular-nums">
        {reading ? `${reading.cents > 0 ? '+' : ''}${reading.cents}¢` : '—'}
      </span>
    </div>
  );
}

/** The live display of a meter insert, read from the analysers its node registered under the insert id. */
export function MeterPanel({
  kind,
  insertId,
  valueOf,
}: {
  kind: MeterKind;
  insertId: string;
  /** A parameter's stored value, or its default. */
  valueOf: (name: string) => number;
}) {
  return (
    <div className="overflow-hidden rounded border border-line bg-canvas">
      {kind === 'spectrum' && <Spectrum insertId={insertId} />}
      {kind === 'phase' && <Phase insertId={insertId} smoothing={valueOf('smoothing')} />}
      {kind === 'tuner' && <Tuner insertId={insertId} a4={valueOf('a4')} />}
    </div>
  );
}
