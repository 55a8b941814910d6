import { dbToGain, gainToDb } from '../decibels.ts';
import { InsertChain } from './insertChain.ts';
import type { ChainInsert, EffectNodeBuilder } from './types.ts';

export type EqBand = 'low' | 'mid' | 'high';

/** The master gain a project starts with (linear). */
export const MASTER_GAIN_AT_CREATION = 0.8;

/**
 * The master bus as far as its inserts go: input → three-band EQ → master gain → the enabled master
 * inserts → downstream. Its inserts are wired as a track's are (the same blend), without sidechains.
 */
export class MasterChain {
  private readonly eq: Record<EqBand, BiquadFilterNode>;
  private readonly gain: GainNode;
  private readonly inserts: InsertChain;

  constructor(audio: BaseAudioContext, downstream: AudioNode, build: EffectNodeBuilder | undefined) {
    this.eq = {
      low: new BiquadFilterNode(audio, { type: 'lowshelf', frequency: 100, gain: 0 }),
      mid: new BiquadFilterNode(audio, { type: 'peaking', frequency: 1000, Q: 0.7, gain: 0 }),
      high: new BiquadFilterNode(audio, { type: 'highshelf', frequency: 8000, gain: 0 }),
    };
    this.gain = new GainNode(audio, { gain: MASTER_GAIN_AT_CREATION });
    this.eq.low.connect(this.eq.mid).connect(this.eq.high).connect(this.gain);
    this.inserts = new InsertChain(audio, this.gain, downstream, build);
  }

  getInput(): AudioNode {
    return this.eq.low;
  }

  setEqBand(band: EqBand, db: number): void {
    if (Number.isFinite(db)) this.eq[band].gain.value = db;
  }

  getEqBands(): Record<EqBand, number> {
    return { low: this.eq.low.gain.value, mid: this.eq.mid.gain.value, high: this.eq.high.gain.value };
  }

  setGainDb(db: number): void {
    if (!Number.isNaN(db)) this.gain.gain.value = db === -Infinity ? 0 : dbToGain(Math.min(db, 24));
  }

  getGainDb(): number {
    return gainToDb(this.gain.gain.value);
  }

  setEffects(list: readonly ChainInsert[]): void {
    this.inserts.setEffects(list);
  }

  /** Builds the inserts again, e.g. when a plug-in that was loading has arrived. */
  rebuildInserts(): void {
    this.inserts.forceRebuild();
  }

  effectIds(): string[] {
    return this.inserts.effectIds();
  }

  writeParam(insertId: string, type: string, name: string, value: unknown): boolean {
    return this.inserts.writeParam(insertId, type, name, value);
  }

  getParam(insertId: string, name: string): AudioParam | undefined {
    return this.inserts.getParam(insertId, name);
  }

  dispose(): void {
    this.inserts.dispose();
    this.eq.low.disconnect();
    this.eq.mid.disconnect();
    this.eq.high.disconnect();
    this.gain.disconnect();
  }
}
