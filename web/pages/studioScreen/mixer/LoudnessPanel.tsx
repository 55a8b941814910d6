import { useEffect, useState } from 'react';
import type { LoudnessReadout } from '../../../audio/loudness';

const READ_EVERY_MS = 50;

const lufs = (value: number) => (Number.isFinite(value) ? value.toFixed(1) : '−∞');

/** The master's loudness: momentary, short-term, integrated, range and true peak, read 20 times a second. */
export function LoudnessPanel({ read }: { read: () => LoudnessReadout | null }) {
  const [readout, setReadout] = useState<LoudnessReadout | null>(null);
  useEffect(() => {
    const timer = setInterval(() => setReadout(read()), READ_EVERY_MS);
    return () => clearInterval(timer);
  }, [read]);
  const rows: [string, string, string][] = [
    ['Momentary', readout ? lufs(readout.momentary) : '—', 'LUFS'],
    ['Short-term', readout ? lufs(readout.shortTerm) : '—', 'LUFS'],
    ['Integrated', readout ? lufs(readout.integrated) : '—', 'LUFS'],
    ['Range', readout ? readout.lra.toFixed(1) : '—', 'LU'],
    ['True peak', readout ? lufs(readout.truePeak) : '—', 'dBTP'],
  ];
  const over = readout !== null && readout.truePeak > -1;
  return (
    <section
      aria-label="Loudness"
      className="flex w-48 shrink-0 flex-col gap-2 self-start rounded-md border border-line bg-panel p-3"
    >
      <h3 className="text-xs font-semibold text-fg-muted">Loudness (EBU R128)</h3>
      <dl className="grid grid-cols-[1fr_auto_auto] items-baseline gap-x-2 gap-y-1.5">
        {rows.map(([label, value, unit]) => (
          <div key={label} className="contents">
            <dt className="text-xs text-fg-muted">{label}</dt>
            <dd
              aria-label={label}
              className={`text-right font-mono text-sm tabular-nums ${label === 'True peak' && over ? 'text-danger-text' : 'text-fg'}`}
            >
              {value}
            </dd>
            <span className="text-2xs text-fg-subtle">{unit}</span>
          </div>
        ))}
      </dl>
    </section>
  );
}
