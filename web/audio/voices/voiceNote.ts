/**
 * One note of a tonal voice as platform nodes scheduled on the audio clock: the voice's engine
 * (subtractive, FM, additive or plucked string) into its gain envelope.
 */
import { applyEnvelope, envelopePlan, FLOOR } from './envelope.ts';
import { voicePreset, type VoicePreset } from './presets.ts';
import { noiseBurst, partialsWave, pluckPeriod, pluckTone } from './sources.ts';

export interface PlayedNote {
  nodes: AudioNode[];
  /** When its last source stops. */
  endsAt: number;
  /** Detunes the note by `cents` from `time` on. */
  bend(cents: number, time: number): void;
}

export const noteFrequency = (pitch: number) => 440 * 2 ** ((pitch - 69) / 12);

/** What an engine made: its sources (to start, stop and bend) and the node that feeds the envelope. */
interface EngineOutput {
  sources: AudioScheduledSourceNode[];
  /** Sources whose pitch follows a bend, with the detune (or rate) they sit at unbent. */
  bendable: { param: AudioParam; base: number; cents: boolean }[];
  nodes: AudioNode[];
}

type Engine<E extends VoicePreset['engine']> = (
  audio: BaseAudioContext,
  preset: Extract<VoicePreset, { engine: E }>,
  frequency: number,
  into: AudioNode,
  start: number,
  name: string,
) => EngineOutput;

function lowpass(
  audio: BaseAudioContext,
  filter: NonNullable<Extract<VoicePreset, { engine: 'subtractive' }>['filter']>,
  frequency: number,
  start: number,
  q: number,
): BiquadFilterNode {
  const ceiling = audio.sampleRate / 2 - 1000;
  const base = Math.min(ceiling, filter.cutoff + frequency * filter.track);
  const node = new BiquadFilterNode(audio, { type: 'lowpass', frequency: base, Q: q });
  const sweep = filter.envelope;
  if (sweep) {
    node.frequency.setValueAtTime(base, start);
    node.frequency.linearRampToValueAtTime(Math.min(ceiling, filter.cutoff * sweep.amount), start + sweep.attack);
    node.frequency.exponentialRampToValueAtTime(Math.max(1, base), start + sweep.attack + sweep.decay);
  }
  return node;
}

/** A sine whose depth eases in over `delay`, driving the given parameters (vibrato in cents, tremolo in gain). */
function lfo(
  audio: BaseAudioContext,
  shape: { rate: number; depth: number; delay: number },
  targets: AudioParam[],
  start: number,
  from: number,
  minDelay: number,
): AudioScheduledSourceNode {
  const oscillator = new OscillatorNode(audio, { frequency: shape.rate });
  const depth = new GainNode(audio, { gain: from });
  depth.gain.setValueAtTime(from, start);
  depth.gain.linearRampToValueAtTime(shape.depth, start + Math.max(minDelay, shape.delay));
  oscillator.connect(depth);
  for (const target of targets) depth.connect(target);
  return oscillator;
}

const vibrato = (
  audio: BaseAudioContext,
  preset: { vibrato?: { rate: number; depth: number; delay: number } },
  targets: AudioParam[],
  start: number,
) => (preset.vibrato ? [lfo(audio, preset.vibrato, targets, start, FLOOR, 0.01)] : []);

const subtractive: Engine<'subtractive'> = (audio, preset, frequency, into, start) => {
  const filter = lowpass(audio, preset.filter, frequency, start, preset.filter.resonance ?? 0.9);
  const oscillators: [OscillatorType, number, number][] = [
    [preset.osc1, 0, 1],
    [preset.osc2, preset.detune, 0.5],
    ...Array.from({ length: preset.unison ?? 0 }, (_, k): [OscillatorType, number, number] => [
      preset.osc1,
      (k % 2 === 0 ? -1 : 1) * preset.detune * (1 + Math.floor(k / 2) * 0.6),
      0.45,
    ]),
  ];
  const sources: AudioScheduledSourceNode[] = [];
  const bendable: EngineOutput['bendable'] = [];
  const nodes: AudioNode[] = [filter];
  for (const [type, detune, level] of oscillators) {
    const oscillator = new OscillatorNode(audio, { type, frequency, detune });
    const amp = new GainNode(audio, { gain: level });
    oscillator.connect(amp).connect(filter);
    sources.push(oscillator);
    bendable.push({ param: oscillator.detune, base: detune, cents: true });
    nodes.push(oscillator, amp);
  }
  sources.push(
    ...vibrato(
      audio,
      preset,
      bendable.map((b) => b.param),
      start,
    ),
  );
  let tail: AudioNode = filter;
  if (preset.tremolo) {
    const { depth } = preset.tremolo;
    const tremolo = new GainNode(audio, { gain: 1 - depth / 2 });
    sources.push(lfo(audio, { ...preset.tremolo, depth: depth / 2 }, [tremolo.gain], start, 0, 0));
    tail = filter.connect(tremolo);
    nodes.push(tremolo);
  }
  tail.connect(into);
  if (preset.sub) {
    const sub = new OscillatorNode(audio, { type: 'sine', frequency: frequency / 2 });
    const amp = new GainNode(audio, { gain: 0.7 });
    sub.connect(amp).connect(into);
    sources.push(sub);
    bendable.push({ param: sub.detune, base: 0, cents: true });
    nodes.push(sub, amp);
  }
  return { sources, bendable, nodes };
};

const fm: Engine<'fm'> = (audio, preset, frequency, into, start) => {
  const carrier = new OscillatorNode(audio, { type: 'sine', frequency });
  const modulator = new OscillatorNode(audio, { type: 'sine', frequency: frequency * preset.ratio });
  const peakIndex = Math.max(1, frequency * preset.index);
  const index = new GainNode(audio, { gain: peakIndex });
  index.gain.setValueAtTime(peakIndex, start);
  index.gain.exponentialRampToValueAtTime(Math.max(1, peakIndex * 0.02), start + preset.indexDecay);
  modulator.connect(index).connect(carrier.frequency);
  carrier.connect(into);
  const bendable = [
    { param: carrier.detune, base: 0, cents: true },
    { param: modulator.detune, base: 0, cents: true },
  ];
  return {
    sources: [carrier, modulator, ...vibrato(audio, preset, [carrier.detune], start)],
    bendable,
    nodes: [carrier, modulator, index],
  };
};

const additive: Engine<'additive'> = (audio, preset, frequency, into, start) => {
  const wave = partialsWave(audio, preset);
  const played = frequency / 2 ** (preset.octaveDown ?? 0);
  const filter = preset.filter && lowpass(audio, preset.filter, frequency, start, 0.7);
  const target = filter ?? into;
  filter?.connect(into);
  const copies: [number, number][] = [[0, 1], ...(preset.detune ? [[preset.detune, 0.5] as [number, number]] : [])];
  const sources: AudioScheduledSourceNode[] = [];
  const bendable: EngineOutput['bendable'] = [];
  const nodes: AudioNode[] = filter ? [filter] : [];
  for (const [detune, level] of copies) {
    const oscillator = new OscillatorNode(audio, { type: 'custom', periodicWave: wave, frequency: played, detune });
    const amp = new GainNode(audio, { gain: level });
    oscillator.connect(amp).connect(target);
    sources.push(oscillator);
    bendable.push({ param: oscillator.detune, base: detune, cents: true });
    nodes.push(oscillator, amp);
  }
  sources.push(
    ...vibrato(
      audio,
      preset,
      bendable.map((b) => b.param),
      start,
    ),
  );
  return { sources, bendable, nodes };
};

const pluck: Engine<'pluck'> = (audio, preset, frequency, into, _start, name) => {
  // The string's loop is a whole number of samples plus the averaging filter's delay of `damping`
  // samples; playing it that much faster (or slower) puts it on the note, then ±0.35 % at random.
  const inTune = ((pluckPeriod(audio.sampleRate, frequency) + preset.damping) * frequency) / audio.sampleRate;
  const rate = inTune * (1 + (Math.random() * 2 - 1) * 0.0035);
  const source = new AudioBufferSourceNode(audio, {
    buffer: pluckTone(audio, preset, name, frequency),
    playbackRate: rate,
  });
  const body = new BiquadFilterNode(audio, { type: 'lowpass', frequency: preset.bodyCutoff, Q: 0.7 });
  source.connect(body).connect(into);
  return {
    sources: [source],
    bendable: [{ param: source.playbackRate, base: rate, cents: false }],
    nodes: [source, body],
  };
};

const ENGINES: { [E in VoicePreset['engine']]: Engine<E> } = { subtractive, fm, additive, pluck };

/**
 * Plays `pitch` on the voice `name` (an unknown one plays "keys") into `destination` from `start`
 * for `duration` seconds at `gain`.
 */
export function playVoiceNote(
  audio: BaseAudioContext,
  destination: AudioNode,
  name: string,
  pitch: number,
  gain: number,
  start: number,
  duration: number,
): PlayedNote {
  const preset = voicePreset(name);
  const frequency = noteFrequency(pitch);
  const plan = envelopePlan(preset, start, duration, gain);
  const envelope = new GainNode(audio, { gain: 0 });
  applyEnvelope(envelope.gain, plan.steps);
  envelope.connect(destination);
  const engine = ENGINES[preset.engine] as Engine<VoicePreset['engine']>;
  const made = engine(audio, preset, frequency, envelope, start, name);
  for (const source of made.sources) {
    source.start(start);
    source.stop(plan.endsAt);
  }
  const nodes = [...made.nodes, envelope];
  if (preset.engine === 'additive' && preset.strike) {
    const level = gain * preset.envelope.level * preset.strike.level;
    nodes.push(...noiseBurst(audio, destination, preset.strike, level, start).nodes);
  }
  return {
    nodes,
    endsAt: plan.endsAt,
    bend(cents, time) {
      for (const { param, base, cents: inCents } of made.bendable) {
        param.setValueAtTime(inCents ? base + cents : base * 2 ** (cents / 1200), time);
      }
    },
  };
}
