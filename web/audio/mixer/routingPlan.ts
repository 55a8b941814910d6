// The mix as data: where each track's strip goes, what it sends, what gain, pan, EQ and delay it
// plays with, and whether it is heard. The live mixer and the offline render both wire this one plan,
// so solo, sends, EQ and delay compensation cannot differ between them.

import { isNativeInsert } from '../chains/externalLanes.ts';
import { clamp } from '../math.ts';
import { finiteIn, readEq, TRIM_RANGE_DB } from './levels.ts';
import type { EqSettings, MixerSend, MixerTrack } from './types.ts';

export const MASTER = 'master';
/** Longest latency one insert, or a whole track, may report. */
export const MAX_LATENCY_SAMPLES = 16383;
export const DEFAULT_SAMPLE_RATE = 48000;

export interface StripPlan {
  id: string;
  /** Carries audio of its own ("source"), sums others ("bus": bus and folder tracks), or none ("vca"). */
  role: 'source' | 'bus' | 'vca';
  /** A bus or folder track's id, or MASTER. */
  output: string;
  /** Send gains are 0..1, the same live and offline. */
  sends: MixerSend[];
  trimDb: number;
  /** Linear fader gain: the track's volume times its VCA's. */
  gain: number;
  pan: number;
  eq: EqSettings;
  /** Whether the mute/solo gain is 1. */
  audible: boolean;
  latencySamples: number;
  /** Compensation delay, samples: the largest track latency minus this one's. */
  delaySamples: number;
}

export interface MixPlan {
  /** Every strip, each bus after everything that feeds it. */
  strips: StripPlan[];
  /** One line per stored fault repaired while planning (a cycle, a send to a deleted bus, a bad level). */
  repairs: string[];
}

/** The only exact refusal of routing: a route or send that would feed a track back into itself. */
export function cycleRefusal(source: MixerTrack, target: MixerTrack): string {
  return `"${source.name}" can't be routed to "${target.name}": "${target.name}" already feeds "${source.name}".`;
}

const summing = (track: MixerTrack | undefined) => track?.type === 'bus' || track?.type === 'folder';

/**
 * Live, native-lane inserts (CLAP, VST3) pass audio unchanged and add no delay: their latency counts
 * only where they really run (the desktop host compensates its own renders), so it is left out here.
 */
export function trackLatencySamples(track: Pick<MixerTrack, 'effects' | 'hardwareInsert'>): number {
  const one = (samples: unknown) =>
    typeof samples === 'number' && Number.isFinite(samples) && samples > 0 ? Math.min(samples, MAX_LATENCY_SAMPLES) : 0;
  let total = 0;
  for (const insert of track.effects)
    if (insert.enabled && !isNativeInsert(insert)) total += one(insert.latencySamples);
  if (track.hardwareInsert?.enabled) total += one(track.hardwareInsert.latencySamples);
  return Math.min(total, MAX_LATENCY_SAMPLES);
}

/** The summing track a track's output names (groupId, else parentFolderId, else a bus listing it). */
function namedOutput(track: MixerTrack, byId: ReadonlyMap<string, MixerTrack>, listedBy: ReadonlyMap<string, string>) {
  for (const id of [track.groupId, track.parentFolderId]) {
    if (id !== undefined && id !== track.id && summing(byId.get(id))) return id;
  }
  return listedBy.get(track.id);
}

/** Edges of the audio graph between tracks; an edge is only added when it closes no loop. */
class Feeds {
  private readonly out = new Map<string, Set<string>>();

  reaches(from: string, to: string): boolean {
    const seen = new Set<string>();
    const stack = [from];
    while (stack.length > 0) {
      const at = stack.pop()!;
      if (at === to) return true;
      if (seen.has(at)) continue;
      seen.add(at);
      stack.push(...(this.out.get(at) ?? []));
    }
    return false;
  }

  /** Adds from → to unless `to` already reaches `from`; false when refused. */
  add(from: string, to: string): boolean {
    if (from === to || this.reaches(to, from)) return false;
    if (!this.out.has(from)) this.out.set(from, new Set());
    this.out.get(from)!.add(to);
    return true;
  }

  targets(from: string): ReadonlySet<string> {
    return this.out.get(from) ?? new Set();
  }
}

/**
 * Whether routing `trackId` into `targetId` (as its output or through a send) is allowed as the
 * project stands: null when it is, else the refusal text.
 */
export function routeRefusal(tracks: readonly MixerTrack[], trackId: string, targetId: string): string | null {
  const byId = new Map(tracks.map((t) => [t.id, t]));
  const source = byId.get(trackId);
  const target = byId.get(targetId);
  if (!source || !target) return 'That track no longer exists.';
  if (!summing(target)) return `"${target.name}" is not a bus or a group, so nothing can be routed to it.`;
  if (trackId === targetId) return `"${source.name}" can't be routed to itself.`;
  const { feeds } = buildFeeds(tracks, byId, []);
  return feeds.reaches(targetId, trackId) ? cycleRefusal(source, target) : null;
}

function listedInputs(tracks: readonly MixerTrack[], byId: ReadonlyMap<string, MixerTrack>): Map<string, string> {
  const listedBy = new Map<string, string>();
  for (const bus of tracks) {
    if (bus.type !== 'bus') continue;
    for (const input of bus.busInputIds ?? []) {
      if (input !== bus.id && byId.has(input) && !listedBy.has(input)) listedBy.set(input, bus.id);
    }
  }
  return listedBy;
}

/** Outputs first (in track order), then sends; whatever would close a loop is left out and noted. */
function buildFeeds(tracks: readonly MixerTrack[], byId: ReadonlyMap<string, MixerTrack>, repairs: string[]) {
  const feeds = new Feeds();
  const listedBy = listedInputs(tracks, byId);
  const outputs = new Map<string, string>();
  const sends = new Map<string, MixerSend[]>();
  for (const track of tracks) {
    if (track.type === 'vca') continue;
    const named = namedOutput(track, byId, listedBy);
    if (named !== undefined && !feeds.add(track.id, named)) {
      repairs.push(`Routing of "${track.name}" into "${byId.get(named)!.name}" closed a loop; it plays to the master.`);
      outputs.set(track.id, MASTER);
    } else outputs.set(track.id, named ?? MASTER);
  }
  for (const track of tracks) {
    if (track.type === 'vca') continue;
    const kept: MixerSend[] = [];
    for (const send of track.sendRouting ?? []) {
      const target = byId.get(send.targetTrackId);
      if (!summing(target) || send.targetTrackId === track.id) {
        repairs.push(`A send of "${track.name}" names no bus; it was removed.`);
        continue;
      }
      if (!feeds.add(track.id, send.targetTrackId)) {
        repairs.push(`A send of "${track.name}" to "${target!.name}" closed a loop; it was removed.`);
        continue;
      }
      const amount = finiteIn(send.amount, 0, 1, 0);
      if (amount !== send.amount)
        repairs.push(`A send level of "${track.name}" was ${send.amount}; it plays at ${amount}.`);
      kept.push({ targetTrackId: send.targetTrackId, amount, preFader: send.preFader === true });
    }
    sends.set(track.id, kept);
  }
  return { feeds, outputs, sends };
}

/** The tracks heard while some are soloed: each soloed one, what it feeds, and what feeds it. */
function soloScope(tracks: readonly MixerTrack[], feeds: Feeds, soloed: ReadonlySet<string>): Set<string> {
  const scope = new Set<string>();
  for (const track of tracks) {
    if (soloed.has(track.id)) scope.add(track.id);
    else if ([...soloed].some((id) => feeds.reaches(id, track.id) || feeds.reaches(track.id, id))) scope.add(track.id);
  }
  return scope;
}

export function planMix(tracks: readonly MixerTrack[]): MixPlan {
  const repairs: string[] = [];
  const byId = new Map(tracks.map((t) => [t.id, t]));
  const { feeds, outputs, sends } = buildFeeds(tracks, byId, repairs);
  const vcaOf = (track: MixerTrack) => {
    const vca = track.vcaGroupId === undefined ? undefined : byId.get(track.vcaGroupId);
    return vca?.type === 'vca' ? vca : undefined;
  };
  const level = (track: MixerTrack, field: 'volume' | 'pan', lo: number, hi: number, fallback: number) => {
    const value = finiteIn(track[field], lo, hi, fallback);
    if (value !== track[field])
      repairs.push(`The ${field} of "${track.name}" was ${track[field]}; it plays at ${value}.`);
    return value;
  };
  // A soloed VCA solos its members.
  const soloed = new Set(tracks.filter((t) => t.solo || vcaOf(t)?.solo).map((t) => t.id));
  const scope = soloScope(tracks, feeds, soloed);
  const latencies = new Map(tracks.map((t) => [t.id, t.type === 'vca' ? 0 : trackLatencySamples(t)]));
  const largest = Math.max(0, ...latencies.values());

  const strips = tracks.map((track): StripPlan => {
    const vca = vcaOf(track);
    const volume = level(track, 'volume', 0, 4, 0);
    const vcaVolume = vca ? finiteIn(vca.volume, 0, 4, 0) : 1;
    const muted = track.muted || vca?.muted === true;
    return {
      id: track.id,
      role: track.type === 'vca' ? 'vca' : summing(track) ? 'bus' : 'source',
      output: outputs.get(track.id) ?? MASTER,
      sends: sends.get(track.id) ?? [],
      trimDb: finiteIn(track.trim, -TRIM_RANGE_DB, TRIM_RANGE_DB, 0),
      gain: volume * vcaVolume,
      pan: level(track, 'pan', -1, 1, 0),
      eq: readEq(track.eq),
      // Mute wins over solo.
      audible: !muted && (soloed.size === 0 || scope.has(track.id)),
      latencySamples: latencies.get(track.id)!,
      delaySamples: largest - latencies.get(track.id)!,
    };
  });
  return { strips: busOrder(strips, feeds), repairs };
}

/** Track order, except that each strip comes after every strip feeding it. */
function busOrder(strips: StripPlan[], feeds: Feeds): StripPlan[] {
  const ordered: StripPlan[] = [];
  const pending = [...strips];
  while (pending.length > 0) {
    const next = pending.findIndex(
      (strip) => !pending.some((other) => other !== strip && feeds.targets(other.id).has(strip.id)),
    );
    // The feeds hold no loop, so some strip is always free; the guard keeps a fault from hanging.
    const [strip] = pending.splice(Math.max(0, next), 1);
    ordered.push(strip!);
  }
  return ordered;
}

/** Compensation delay in seconds for a plan's strip, capped at the 1 s the delay line holds. */
export function compensationSeconds(strip: StripPlan, sampleRate: number): number {
  const rate = Number.isFinite(sampleRate) && sampleRate > 0 ? sampleRate : DEFAULT_SAMPLE_RATE;
  return clamp(strip.delaySamples / rate, 0, 1);
}
