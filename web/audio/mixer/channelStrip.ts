import { InsertChain } from '../chains/insertChain.ts';
import type { ChainInsert, EffectNodeBuilder, KeySourceResolver } from '../chains/types.ts';
import { dbToGain } from '../decibels.ts';
import type { StripPlan } from './routingPlan.ts';
import type { EqBand, EqSettings } from './types.ts';

const LEVEL_RAMP_SECONDS = 0.015;
const MUTE_RAMP_SECONDS = 0.005;
const PEAK_CACHE_MS = 6;

/**
 * Moves a parameter to a value: at once before any audio has flowed (an offline render starts exactly
 * at its levels), else by a linear ramp from where it stands. Non-finite values never reach it.
 */
export function rampParam(param: AudioParam, value: number, seconds: number, audio: BaseAudioContext): void {
  if (!Number.isFinite(value)) return;
  const now = audio.currentTime;
  param.cancelScheduledValues(now);
  if (now === 0) {
    param.value = value;
    return;
  }
  param.setValueAtTime(param.value, now);
  param.linearRampToValueAtTime(value, now + seconds);
}

export interface StripOptions {
  build: EffectNodeBuilder | undefined;
  resolveKey?: KeySourceResolver;
}

/**
 * One track's channel strip, in signal order: input trim → compensation delay → inserts → three-band
 * EQ → pre-fader point (pre-fader sends) → fader → mute/solo → pan → output (post-fader sends, meters).
 */
export class ChannelStrip {
  readonly input: GainNode;
  readonly output: GainNode;
  private readonly delay: DelayNode;
  private readonly eq: Record<EqBand, BiquadFilterNode>;
  private readonly preFader: GainNode;
  private readonly fader: GainNode;
  private readonly muteSolo: GainNode;
  private readonly panner: StereoPannerNode;
  private readonly inserts: InsertChain;
  private readonly meters: [AnalyserNode, AnalyserNode];
  private readonly splitter: ChannelSplitterNode;
  private readonly meterData = new Float32Array(256);
  private sends: { node: GainNode; targetId: string }[] = [];
  private peaks: [number, number] = [0, 0];
  private peaksReadAt = -Infinity;
  private destination: AudioNode | undefined;

  constructor(
    private readonly audio: BaseAudioContext,
    options: StripOptions,
  ) {
    this.input = new GainNode(audio);
    this.delay = new DelayNode(audio, { maxDelayTime: 1, delayTime: 0 });
    this.eq = {
      low: new BiquadFilterNode(audio, { type: 'lowshelf', frequency: 100, gain: 0 }),
      mid: new BiquadFilterNode(audio, { type: 'peaking', frequency: 1000, Q: 0.7, gain: 0 }),
      high: new BiquadFilterNode(audio, { type: 'highshelf', frequency: 8000, gain: 0 }),
    };
    this.preFader = new GainNode(audio);
    this.fader = new GainNode(audio);
    this.muteSolo = new GainNode(audio);
    this.panner = new StereoPannerNode(audio);
    this.output = new GainNode(audio);
    this.input.connect(this.delay);
    this.inserts = new InsertChain(audio, this.delay, this.eq.low, options.build, options.resolveKey);
    this.eq.low.connect(this.eq.mid).connect(this.eq.high).connect(this.preFader);
    this.preFader.connect(this.fader).connect(this.muteSolo).connect(this.panner).connect(this.output);
    this.splitter = new ChannelSplitterNode(audio, { numberOfOutputs: 2 });
    this.meters = [new AnalyserNode(audio, { fftSize: 256 }), new AnalyserNode(audio, { fftSize: 256 })];
    this.output.connect(this.splitter);
    this.splitter.connect(this.meters[0], 0);
    this.splitter.connect(this.meters[1], 1);
  }

  /** Everything of a plan but the routing, which the mixer wires. */
  applyLevels(plan: StripPlan): void {
    const audio = this.audio;
    rampParam(this.input.gain, dbToGain(plan.trimDb), LEVEL_RAMP_SECONDS, audio);
    rampParam(this.fader.gain, plan.gain, LEVEL_RAMP_SECONDS, audio);
    rampParam(this.panner.pan, plan.pan, LEVEL_RAMP_SECONDS, audio);
    rampParam(this.muteSolo.gain, plan.audible ? 1 : 0, MUTE_RAMP_SECONDS, audio);
    this.setEq(plan.eq);
  }

  setEq(eq: EqSettings): void {
    for (const band of ['low', 'mid', 'high'] as const) {
      rampParam(this.eq[band].gain, eq[band], LEVEL_RAMP_SECONDS, this.audio);
    }
  }

  /** Seconds; ignored when negative or not finite, capped at the delay line's 1 s. */
  setCompensationDelay(seconds: number): void {
    if (!Number.isFinite(seconds) || seconds < 0) return;
    this.delay.delayTime.value = Math.min(1, seconds);
  }

  setEffects(list: readonly ChainInsert[]): void {
    this.inserts.setEffects(list);
  }

  /** Builds the inserts again, e.g. when a plug-in that was loading has arrived. */
  rebuildInserts(): void {
    this.inserts.forceRebuild();
  }

  /** Reconnects every send: each a gain fed from the pre-fader point or the output. */
  setSends(sends: StripPlan['sends'], inputOf: (trackId: string) => AudioNode | undefined): void {
    for (const send of this.sends) send.node.disconnect();
    this.sends = [];
    for (const send of sends) {
      const target = inputOf(send.targetTrackId);
      if (!target) continue;
      const node = new GainNode(this.audio, { gain: send.amount });
      (send.preFader ? this.preFader : this.output).connect(node);
      node.connect(target);
      this.sends.push({ node, targetId: send.targetTrackId });
    }
  }

  /** Routes the output to one destination; the meters and post-fader sends stay attached. */
  routeTo(destination: AudioNode): void {
    if (destination === this.destination) return;
    if (this.destination) this.output.disconnect(this.destination);
    this.output.connect(destination);
    this.destination = destination;
  }

  /** Left and right output peaks (linear), re-read at most every 6 ms. */
  getPeaks(nowMs: number): [number, number] {
    if (nowMs - this.peaksReadAt < PEAK_CACHE_MS) return this.peaks;
    this.peaksReadAt = nowMs;
    this.peaks = this.meters.map((meter) => {
      meter.getFloatTimeDomainData(this.meterData);
      let peak = 0;
      for (const v of this.meterData) peak = Math.max(peak, Math.abs(v));
      return peak;
    }) as [number, number];
    return this.peaks;
  }

  effectParam(insertId: string, name: string): AudioParam | undefined {
    return this.inserts.getParam(insertId, name);
  }

  get gainParam(): AudioParam {
    return this.fader.gain;
  }

  get panParam(): AudioParam {
    return this.panner.pan;
  }

  dispose(): void {
    this.inserts.dispose();
    for (const send of this.sends) send.node.disconnect();
    for (const node of [this.input, this.delay, ...Object.values(this.eq), this.preFader, this.fader])
      node.disconnect();
    for (const node of [this.muteSolo, this.panner, this.output, this.splitter, ...this.meters]) node.disconnect();
  }
}
