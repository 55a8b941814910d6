/**
 * A drawing of the studio for the home page: transport, tracks of clips with their waveforms
 * and MIDI notes, and the mixer's channel strips. Deterministic, so screenshots stay stable.
 */

const TRACKS = [
  {
    name: 'Drums',
    colour: '#e5484d',
    clips: [
      [0, 0.48],
      [0.5, 0.98],
    ],
    kind: 'audio',
  },
  {
    name: 'Bass',
    colour: '#e0922f',
    clips: [
      [0.12, 0.62],
      [0.66, 0.98],
    ],
    kind: 'midi',
  },
  { name: 'Keys', colour: '#2fbf71', clips: [[0.25, 0.75]], kind: 'midi' },
  {
    name: 'Vocal (AI)',
    colour: '#7c6cf2',
    clips: [
      [0.05, 0.4],
      [0.5, 0.9],
    ],
    kind: 'audio',
  },
  { name: 'Pads', colour: '#3d9be9', clips: [[0, 0.98]], kind: 'audio' },
  {
    name: 'FX riser',
    colour: '#d4558f',
    clips: [
      [0.3, 0.48],
      [0.8, 0.98],
    ],
    kind: 'audio',
  },
] as const;

const WIDTH = 960;
const HEIGHT = 470;
const HEADER_WIDTH = 170;
const TOP = 72;
const ROW = 62;
const LANE_WIDTH = WIDTH - HEADER_WIDTH - 16 - 150;
const MIXER_LEFT = WIDTH - 150;

/** A repeatable pseudo-random series, so the waveforms look natural but never change. */
function series(seed: number, count: number): number[] {
  let state = seed;
  return Array.from({ length: count }, () => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state / 2147483648;
  });
}

function Waveform({
  x,
  y,
  width,
  height,
  seed,
}: {
  x: number;
  y: number;
  width: number;
  height: number;
  seed: number;
}) {
  const bars = Math.floor(width / 4);
  const values = series(seed, bars);
  return (
    <g fill="rgba(255,255,255,0.72)">
      {values.map((value, i) => {
        const envelope = 0.35 + 0.65 * Math.abs(Math.sin((i / bars) * Math.PI * 3 + seed));
        const h = Math.max(2, value * envelope * height);
        return <rect key={i} x={x + i * 4} y={y + (height - h) / 2} width={2.4} height={h} rx={1} />;
      })}
    </g>
  );
}

function Notes({ x, y, width, height, seed }: { x: number; y: number; width: number; height: number; seed: number }) {
  const values = series(seed, Math.floor(width / 18));
  return (
    <g fill="rgba(255,255,255,0.8)">
      {values.map((value, i) => (
        <rect key={i} x={x + i * 18 + 2} y={y + value * (height - 5)} width={13} height={4} rx={1} />
      ))}
    </g>
  );
}

export function StudioPicture({ className }: { className?: string }) {
  return (
    <svg
      viewBox={`0 0 ${WIDTH} ${HEIGHT}`}
      role="img"
      aria-label="The Quorvale studio: tracks of generated and recorded clips on a timeline, beside the mixer"
      className={className}
    >
      <rect width={WIDTH} height={HEIGHT} rx={12} fill="#0e1014" />
      {/* Title bar and transport */}
      <rect width={WIDTH} height={44} rx={12} fill="#15181e" />
      <rect y={32} width={WIDTH} height={12} fill="#15181e" />
      {[0, 1, 2].map((i) => (
        <circle key={i} cx={20 + i * 16} cy={22} r={5} fill={['#e5484d', '#e6c93a', '#2fbf71'][i]} opacity={0.8} />
      ))}
      <g transform="translate(380 10)">
        <rect width={200} height={24} rx={6} fill="#1e222a" />
        <polygon points="18,6 18,18 28,12" fill="#e7e9ee" />
        <rect x={40} y={6} width={12} height={12} rx={2} fill="#a7afbd" />
        <circle cx={72} cy={12} r={6} fill="#e5484d" />
        <text x={92} y={16.5} fill="#e7e9ee" fontSize={12} fontFamily="ui-monospace, monospace">
          02:14.360 · 124 BPM
        </text>
      </g>
      {/* Ruler */}
      <rect x={HEADER_WIDTH + 8} y={50} width={LANE_WIDTH} height={18} fill="#15181e" />
      {Array.from({ length: 17 }, (_, i) => (
        <g key={i}>
          <line
            x1={HEADER_WIDTH + 8 + (i * LANE_WIDTH) / 16}
            x2={HEADER_WIDTH + 8 + (i * LANE_WIDTH) / 16}
            y1={i % 4 === 0 ? 52 : 60}
            y2={HEIGHT - 14}
            stroke={i % 4 === 0 ? '#2a2f39' : '#1b1f26'}
          />
          {i % 4 === 0 && i < 16 && (
            <text
              x={HEADER_WIDTH + 12 + (i * LANE_WIDTH) / 16}
              y={63}
              fill="#8b93a2"
              fontSize={10}
              fontFamily="ui-sans-serif, sans-serif"
            >
              {i / 4 + 1}
            </text>
          )}
        </g>
      ))}
      {TRACKS.map((track, row) => {
        const y = TOP + row * ROW;
        return (
          <g key={track.name}>
            <rect x={8} y={y} width={HEADER_WIDTH - 8} height={ROW - 6} rx={6} fill="#1e222a" />
            <rect x={8} y={y} width={4} height={ROW - 6} rx={2} fill={track.colour} />
            <text
              x={22}
              y={y + 20}
              fill="#e7e9ee"
              fontSize={12}
              fontWeight={600}
              fontFamily="ui-sans-serif, sans-serif"
            >
              {track.name}
            </text>
            {['M', 'S', 'R'].map((letter, i) => {
              const on = (letter === 'S' && row === 3) || (letter === 'M' && row === 4);
              const fill = on ? (letter === 'M' ? '#e0922f' : '#e6c93a') : '#282d37';
              return (
                <g key={letter}>
                  <rect x={22 + i * 24} y={y + 30} width={20} height={16} rx={3} fill={fill} />
                  <text
                    x={32 + i * 24}
                    y={y + 42}
                    textAnchor="middle"
                    fontSize={10}
                    fontWeight={700}
                    fill={on ? '#141414' : '#a7afbd'}
                    fontFamily="ui-sans-serif, sans-serif"
                  >
                    {letter}
                  </text>
                </g>
              );
            })}
            <rect x={100} y={y + 36} width={54} height={4} rx={2} fill="#282d37" />
            <rect x={100} y={y + 36} width={20 + row * 6} height={4} rx={2} fill="#2fbf71" />
            {track.clips.map(([start, end], i) => {
              const x = HEADER_WIDTH + 8 + start * LANE_WIDTH;
              const width = (end - start) * LANE_WIDTH;
              return (
                <g key={i} opacity={row === 4 ? 0.45 : 1}>
                  <rect x={x} y={y} width={width} height={ROW - 6} rx={5} fill={track.colour} opacity={0.85} />
                  <rect x={x} y={y} width={width} height={14} rx={5} fill="rgba(0,0,0,0.25)" />
                  {track.kind === 'audio' ? (
                    <Waveform x={x + 4} y={y + 16} width={width - 8} height={ROW - 26} seed={row * 7 + i + 3} />
                  ) : (
                    <Notes x={x + 2} y={y + 18} width={width - 4} height={ROW - 28} seed={row * 5 + i + 1} />
                  )}
                </g>
              );
            })}
          </g>
        );
      })}
      {/* Playhead */}
      <line
        x1={HEADER_WIDTH + 8 + 0.58 * LANE_WIDTH}
        x2={HEADER_WIDTH + 8 + 0.58 * LANE_WIDTH}
        y1={50}
        y2={HEIGHT - 14}
        stroke="#79b4ff"
        strokeWidth={2}
      />
      {/* Mixer */}
      <rect x={MIXER_LEFT} y={50} width={142} height={HEIGHT - 64} rx={8} fill="#15181e" />
      {[0, 1, 2, 3].map((strip) => {
        const x = MIXER_LEFT + 10 + strip * 33;
        const level = [0.72, 0.58, 0.64, 0.8][strip] ?? 0.5;
        const meterTop = 120;
        const meterHeight = HEIGHT - 190;
        return (
          <g key={strip}>
            <circle cx={x + 12} cy={82} r={10} fill="#1e222a" stroke="#3b4250" />
            <line
              x1={x + 12}
              y1={82}
              x2={x + 12 + 8 * Math.cos(-1 + strip)}
              y2={82 + 8 * Math.sin(-1 + strip)}
              stroke="#e7e9ee"
              strokeWidth={2}
            />
            <rect x={x + 4} y={meterTop} width={5} height={meterHeight} rx={2} fill="#1e222a" />
            <rect
              x={x + 4}
              y={meterTop + meterHeight * (1 - level)}
              width={5}
              height={meterHeight * level}
              rx={2}
              fill="#2fbf71"
            />
            <rect x={x + 4} y={meterTop + meterHeight * (1 - level)} width={5} height={10} fill="#e6c93a" />
            <rect x={x + 14} y={meterTop} width={3} height={meterHeight} rx={1.5} fill="#282d37" />
            <rect
              x={x + 9}
              y={meterTop + meterHeight * (0.3 + strip * 0.08)}
              width={13}
              height={20}
              rx={3}
              fill="#a7afbd"
            />
          </g>
        );
      })}
      <text
        x={MIXER_LEFT + 71}
        y={HEIGHT - 26}
        textAnchor="middle"
        fill="#8b93a2"
        fontSize={11}
        fontFamily="ui-sans-serif, sans-serif"
      >
        Mixer
      </text>
    </svg>
  );
}
