import { MasterChain } from '../chains/masterChain.ts';
import type { ChainInsert, EffectNodeBuilder } from '../chains/types.ts';
import { ChannelStrip } from './channelStrip.ts';
import { compensationSeconds, MASTER, planMix, type MixPlan } from './routingPlan.ts';
import type { EqSettings, MixerTrack } from './types.ts';
import { readEq, volumeToDb } from './levels.ts';

export interface MixerMaster {
  volume: number;
  effects: readonly ChainInsert[];
  eq?: Partial<EqSettings>;
}

export interface MixerGraphOptions {
  build: EffectNodeBuilder | undefined;
  /** Where repaired faults of a stored project are logged, one line each. */
  log?: (line: string) => void;
}

/** The master's safety limiter, after its inserts. */
const LIMITER = { threshold: -1, knee: 0, ratio: 20, attack: 0.001, release: 0.05 };

/**
 * The mixer as audio: one `ChannelStrip` per track (none for a VCA, which carries no audio), wired
 * as `planMix` says, into the master: EQ → gain → inserts → limiter → meters → destination. The same
 * class runs in an AudioContext (live) and an OfflineAudioContext (renders), so both play one plan.
 */
export class MixerGraph {
  private readonly strips = new Map<string, ChannelStrip>();
  private readonly master: MasterChain;
  private readonly limiter: DynamicsCompressorNode;
  private readonly masterOut: GainNode;
  private readonly masterMeters: [AnalyserNode, AnalyserNode];
  private readonly masterData = new Float32Array(2048);
  private lastPlan: MixPlan = { strips: [], repairs: [] };
  private readonly logged = new Set<string>();

  constructor(
    private readonly audio: BaseAudioContext,
    destination: AudioNode,
    private readonly options: MixerGraphOptions,
  ) {
    this.limiter = new DynamicsCompressorNode(audio, LIMITER);
    this.masterOut = new GainNode(audio);
    this.master = new MasterChain(audio, this.limiter, options.build);
    this.limiter.connect(this.masterOut).connect(destination);
    const splitter = new ChannelSplitterNode(audio, { numberOfOutputs: 2 });
    this.masterMeters = [new AnalyserNode(audio, { fftSize: 2048 }), new AnalyserNode(audio, { fftSize: 2048 })];
    this.masterOut.connect(splitter);
    splitter.connect(this.masterMeters[0], 0);
    splitter.connect(this.masterMeters[1], 1);
  }

  /** Brings the graph to the tracks and master as given; returns the plan it wired. */
  apply(tracks: readonly MixerTrack[], master: MixerMaster): MixPlan {
    const plan = planMix(tracks);
    for (const line of plan.repairs) {
      if (this.logged.has(line)) continue;
      this.logged.add(line);
      (this.options.log ?? console.warn)(line);
    }
    const wanted = new Set(plan.strips.filter((s) => s.role !== 'vca').map((s) => s.id));
    for (const [id, strip] of this.strips) {
      if (wanted.has(id)) continue;
      strip.dispose();
      this.strips.delete(id);
    }
    const byId = new Map(tracks.map((t) => [t.id, t]));
    for (const stripPlan of plan.strips) {
      if (stripPlan.role === 'vca') continue;
      let strip = this.strips.get(stripPlan.id);
      if (!strip) {
        strip = new ChannelStrip(this.audio, {
          build: this.options.build,
          resolveKey: (trackId) => this.strips.get(trackId)?.output,
        });
        this.strips.set(stripPlan.id, strip);
      }
      strip.setEffects(byId.get(stripPlan.id)!.effects);
      strip.applyLevels(stripPlan);
      strip.setCompensationDelay(compensationSeconds(stripPlan, this.audio.sampleRate));
    }
    for (const stripPlan of plan.strips) {
      const strip = this.strips.get(stripPlan.id);
      if (!strip) continue;
      const target = stripPlan.output === MASTER ? undefined : this.strips.get(stripPlan.output);
      strip.routeTo(target?.input ?? this.master.getInput());
      strip.setSends(stripPlan.sends, (id) => this.strips.get(id)?.input);
    }
    this.master.setGainDb(volumeToDb(master.volume));
    const eq = readEq(master.eq);
    for (const band of ['low', 'mid', 'high'] as const) this.master.setEqBand(band, eq[band]);
    this.master.setEffects(master.effects);
    this.lastPlan = plan;
    return plan;
  }

  /** Where the scheduler (or a preview) plays a track's audio. */
  trackInput(trackId: string): AudioNode | undefined {
    return this.strips.get(trackId)?.input;
  }

  /** Builds every strip's and the master's inserts again (a plug-in that was loading has arrived). */
  rebuildInserts(): void {
    for (const strip of this.strips.values()) strip.rebuildInserts();
    this.master.rebuildInserts();
  }

  strip(trackId: string): ChannelStrip | undefined {
    return this.strips.get(trackId);
  }

  get plan(): MixPlan {
    return this.lastPlan;
  }

  /** The master output after the limiter: what the loudness meter listens to. */
  get masterOutput(): AudioNode {
    return this.masterOut;
  }

  /** Left and right master peaks (linear). */
  masterPeaks(): [number, number] {
    return this.masterMeters.map((meter) => {
      meter.getFloatTimeDomainData(this.masterData);
      let peak = 0;
      for (const v of this.masterData) peak = Math.max(peak, Math.abs(v));
      return peak;
    }) as [number, number];
  }

  dispose(): void {
    for (const strip of this.strips.values()) strip.dispose();
    this.strips.clear();
    this.master.dispose();
    this.limiter.disconnect();
    this.masterOut.disconnect();
    for (const meter of this.masterMeters) meter.disconnect();
  }
}
