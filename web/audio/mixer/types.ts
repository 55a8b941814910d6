import type { ChainInsert } from '../chains/types.ts';

export type EqBand = 'low' | 'mid' | 'high';
/** Three-band strip EQ, dB per band (−12..12). */
export type EqSettings = Record<EqBand, number>;

export const FLAT_EQ: EqSettings = { low: 0, mid: 0, high: 0 };

export interface MixerSend {
  targetTrackId: string;
  amount: number;
  preFader: boolean;
}

/**
 * What the mixer reads of a project track. The studio's `Track` fits it; the mixer never sees the
 * rest of a track.
 */
export interface MixerTrack {
  id: string;
  name: string;
  type: 'audio' | 'midi' | 'bus' | 'vca' | 'folder';
  volume: number;
  pan: number;
  muted: boolean;
  solo: boolean;
  effects: readonly (ChainInsert & { latencySamples?: number })[];
  busInputIds?: readonly string[];
  sendRouting?: readonly MixerSend[];
  groupId?: string;
  parentFolderId?: string;
  vcaGroupId?: string;
  hardwareInsert?: { enabled: boolean; latencySamples: number };
  /** Input trim, dB. */
  trim?: number;
  eq?: Partial<EqSettings>;
}
