/**
 * The project tree: plain, serialisable records. Timeline positions and lengths are seconds;
 * MIDI note positions and lengths are beats from the clip start; gains are linear; pans −1…+1.
 * Records are never changed in place: every edit produces a new tree (see ../store).
 */
import type { VoiceName } from '../../audio/voices/presets';
import type { Breakpoint, FadeShape, WarpMode } from '../../audio/clips/types';

import type { EqSettings } from '../../audio/mixer/types';

export type { EqSettings };

export type TrackType = 'audio' | 'midi' | 'bus' | 'vca' | 'folder';
export type { CurveKind, FadeShape, WarpMode } from '../../audio/clips/types';
/** A MIDI track's built-in voice. */
export type InstrumentVoice = VoiceName;

export type CurvePoint = Breakpoint;

/** Automation point: `time` in timeline seconds. */
export type AutomationPoint = CurvePoint;

export interface AutomationLane {
  id: string;
  /** "volume", "pan", or "<effectId>:<paramName>" for an insert parameter. */
  parameter: string;
  label: string;
  points: AutomationPoint[];
  enabled: boolean;
  visible: boolean;
  color: string;
  min: number;
  max: number;
}

export interface ExternalPluginRef {
  uid: string;
  format: 'clap' | 'vst3' | 'au' | 'wam';
  path: string;
  pluginId: string;
  name: string;
  vendor?: string;
}

export interface EffectInsert {
  id: string;
  name: string;
  type: string;
  enabled: boolean;
  parameters: Record<string, number | string>;
  wetGain?: number;
  dryGain?: number;
  latencySamples?: number;
  external?: ExternalPluginRef;
  sidechainSourceTrackId?: string;
  sidechainKeyListen?: boolean;
  dynamicBands?: unknown[];
}

export interface SendRoute {
  targetTrackId: string;
  /** Linear; ≥ 1 counts as a full send. */
  amount: number;
  preFader: boolean;
}

export interface MidiNote {
  id: string;
  /** 0–127. */
  pitch: number;
  /** 1–127. */
  velocity: number;
  /** Beats from the clip start. */
  startTime: number;
  /** Beats, > 0. */
  duration: number;
  /** 0–15; 9 marks drum notes. */
  channel: number;
  muted?: boolean;
  mpe?: { pressure?: { time: number; value: number }[]; pitch?: { time: number; value: number }[] };
}

export interface ChordEvent {
  [field: string]: unknown;
}

export interface Take {
  id: string;
  name: string;
  audioUrl: string;
  active: boolean;
}

/** A comp segment: seconds from the clip start. */
export interface CompSegment {
  takeId: string;
  start: number;
  end: number;
}

export interface WarpMarker {
  id: string;
  sourceTime: number;
  targetTime: number;
  pinned?: boolean;
}

export interface Transient {
  time: number;
  strength: number;
  locked?: boolean;
}

export interface GeneratedInfo {
  kind: 'stem' | 'midi';
  [field: string]: unknown;
}

export interface Clip {
  id: string;
  name: string;
  startTime: number;
  duration: number;
  /** Seconds into the source where playback starts (source seconds, not timeline seconds). */
  offset?: number;
  audioUrl?: string;
  color: string;
  volume: number;
  fadeIn: number;
  fadeOut: number;
  fadeInShape?: FadeShape;
  fadeOutShape?: FadeShape;
  /** Times from the clip start. */
  gainEnvelope?: CurvePoint[];
  muted: boolean;
  locked: boolean;
  loopEnabled: boolean;
  loopStart?: number;
  loopEnd?: number;
  originalDuration?: number;
  timeStretch?: number;
  warpMode?: WarpMode;
  originalBpm?: number;
  pitchShift?: number;
  reversed?: boolean;
  streaming?: boolean;
  midiNotes?: MidiNote[];
  chordEvents?: ChordEvent[];
  takes?: Take[];
  takeId?: string;
  comp?: CompSegment[];
  warpMarkers?: WarpMarker[];
  transients?: Transient[];
  generated?: GeneratedInfo;
}

export interface FollowActionSlot {
  action: string;
  weight: number;
  targetScene?: number;
}

export interface SessionClip {
  id: string;
  name: string;
  color: string;
  audioUrl: string;
  lengthBeats: number;
  loop: boolean;
  volume: number;
  quantize?: string;
  warpMode?: WarpMode;
  originalBpm?: number;
  followAction?: { enabled: boolean; bars: number; slotA: FollowActionSlot; slotB: FollowActionSlot };
}

export interface Track {
  id: string;
  name: string;
  type: TrackType;
  color: string;
  volume: number;
  pan: number;
  muted: boolean;
  solo: boolean;
  armed: boolean;
  frozen: boolean;
  effects: EffectInsert[];
  clips: Clip[];
  automationLanes: AutomationLane[];
  /** Bus tracks only. */
  busInputIds?: string[];
  sendRouting?: SendRoute[];
  groupId?: string;
  parentFolderId?: string;
  vcaGroupId?: string;
  linkedTrackId?: string;
  instrument?: InstrumentVoice;
  /** dB. */
  trim?: number;
  stereoWidth?: number;
  /** The strip's three-band EQ, dB per band; absent = flat. */
  eq?: EqSettings;
  inputMonitoring?: boolean;
  timebase?: 'musical' | 'linear';
  frozenAudioUrl?: string;
  hardwareInsert?: { enabled: boolean; latencySamples: number; [field: string]: unknown };
  sessionClips?: Record<string, SessionClip | null>;
  midSide?: unknown;
  directOuts?: unknown;
  surroundPan?: unknown;
  atmosObject?: unknown;
  notes?: string;
  collapsed?: boolean;
}

export interface Marker {
  id: string;
  name: string;
  time: number;
  color: string;
  type: 'marker' | 'region';
  endTime?: number;
}

export interface TempoChange {
  time: number;
  bpm: number;
}

export interface TimeSignatureChange {
  time: number;
  numerator: number;
  denominator: number;
}

export interface LoopRegion {
  start: number;
  end: number;
  enabled: boolean;
}

export interface TrackGroup {
  id: string;
  name: string;
  color: string;
  collapsed: boolean;
  trackIds: string[];
}

export interface MixerSceneTrackState {
  volume: number;
  pan: number;
  muted: boolean;
  solo: boolean;
  trim?: number;
  stereoWidth?: number;
  sendRouting?: SendRoute[];
}

export interface MixerScene {
  id: string;
  name: string;
  createdAt: string;
  trackState: Record<string, MixerSceneTrackState>;
  masterVolume: number;
  notes?: string;
}

export interface CueMix {
  id: string;
  name: string;
  color: string;
  level: number;
  muted: boolean;
  sends: Record<string, number>;
  prePost: Record<string, 'pre' | 'post'>;
}

export interface ControlRoom {
  talkbackActive: boolean;
  talkbackGain: number;
  talkbackToCue: boolean;
  monitorLevel: number;
  dim: boolean;
  dimAmount: number;
  mono: boolean;
  mute: boolean;
  speakerSelection: string;
}

export interface Scene {
  id: string;
  name: string;
  tempo?: number;
}

export interface GridControllerMapping {
  id: string;
  name: string;
  preset: string;
  rows: number;
  cols: number;
  baseNote: number;
  rowStride: number;
  sceneLaunchBaseNote?: number;
  sceneLaunchStride?: number;
  deviceId?: string;
  enabled: boolean;
}

export interface AbSnapshot {
  tracks: Track[];
  masterVolume: number;
  masterEffects: EffectInsert[];
}

/**
 * What the stored `projects` row says about itself. It sits beside the open project in the store,
 * never inside it: undo restores arrangements, and an old id, `version` or team would reopen an
 * unsaved copy, make the next save a conflict or quietly move the project between owners.
 */
export interface StoredRow {
  /** The row's id: the project's identity from its first save on. */
  id: string;
  /** The row's concurrency counter; the database counts it, a save only compares. */
  version: number;
  teamId: string | null;
  createdAt: string;
  updatedAt: string;
}

/** The arrangement and its settings: what undo restores. Its identity lives beside it (see StoredRow). */
export interface Project {
  name: string;
  bpm: number;
  timeSignature: [number, number];
  /** Arrangement length, seconds. */
  length: number;
  masterVolume: number;
  masterEffects: EffectInsert[];
  /** The master's three-band EQ, dB per band; absent = flat. */
  masterEq?: EqSettings;
  /** At most 32. */
  tracks: Track[];
  key?: string;
  description?: string;
  artist?: string;
  genre?: string;
  notes?: string;
  markers?: Marker[];
  snapGrid?: string;
  tempoChanges?: TempoChange[];
  timeSignatureChanges?: TimeSignatureChange[];
  loopRegion: LoopRegion | null;
  /** Clock-sync, click and count-in settings: their shapes belong to the transport. */
  tempoSync?: Record<string, unknown>;
  clickPattern?: Record<string, unknown>;
  countIn?: Record<string, unknown>;
  memoryLocations?: Record<string, unknown>[];
  trackGroups?: TrackGroup[];
  scenes?: Scene[];
  sessionQuantize?: string;
  gridControllers?: GridControllerMapping[];
  cueMixes?: CueMix[];
  controlRoom?: ControlRoom;
  mixerScenes?: MixerScene[];
  activeMixerSceneId?: string;
  soloDefeatsMute?: boolean;
  /** The stored "A" mix of A/B comparison; never saved or exported. */
  abSnapshot?: AbSnapshot;
  punchIn?: number;
  punchOut?: number;
}
