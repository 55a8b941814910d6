import { builderRange, isEffectType } from '../effects/effectRegistry.ts';
import { readParam } from '../effects/params.ts';
import { disposeInsertGraph, wireInserts, type InsertGraph } from './insertGraph.ts';
import { liveParamName, planChainUpdate } from './liveParams.ts';
import { isPluginParameterHost, type ChainInsert, type EffectNodeBuilder, type KeySourceResolver } from './types.ts';

/** How long an old graph and its replacement overlap, so that a rebuild never clicks. */
export const CROSSFADE_SECONDS = 0.01;
/** How long an in-place parameter write ramps. */
export const PARAM_RAMP_SECONDS = 0.015;

/** One built graph between the source and a fader into the downstream node. */
interface Generation {
  graph: InsertGraph;
  fader: GainNode;
  retired: boolean;
}

/**
 * A track's live insert chain: the graph of its enabled inserts between a source node and a
 * downstream node. A new list whose shape is unchanged moves parameters in place (a 15 ms ramp on
 * the built node's audio parameter); any other change builds a new graph and crossfades to it.
 */
export class InsertChain {
  private effects: readonly ChainInsert[] = [];
  private live: Generation;
  private readonly fading = new Set<Generation>();
  private readonly impulseCache = new Map<string, AudioBuffer>();

  constructor(
    private readonly audio: BaseAudioContext,
    private readonly source: AudioNode,
    private readonly downstream: AudioNode,
    private readonly build: EffectNodeBuilder | undefined,
    private readonly resolveKey?: KeySourceResolver,
  ) {
    this.live = this.generation([], 1);
  }

  setEffects(list: readonly ChainInsert[]): void {
    const update = planChainUpdate(this.effects, list, { sidechain: this.resolveKey !== undefined });
    if (update.kind === 'none') {
      this.effects = list;
      return;
    }
    if (update.kind === 'write') {
      const written = update.writes.every((write) =>
        this.writeParam(write.insertId, write.type, write.name, write.value),
      );
      if (written) {
        this.effects = list;
        return;
      }
    }
    this.rebuild(list);
  }

  /** The ids of the current insert list, bypassed ones included. */
  effectIds(): string[] {
    return this.effects.map((insert) => insert.id);
  }

  /** Builds the graph again from the same list (a web plug-in finished loading). */
  forceRebuild(): void {
    this.rebuild(this.effects);
  }

  /** The audio parameter an insert's parameter drives live, for automation; nothing when it has none. */
  getParam(insertId: string, name: string): AudioParam | undefined {
    const insert = this.effects.find((candidate) => candidate.id === insertId);
    return insert && this.audioParam(insertId, insert.type, name);
  }

  /**
   * Ramps one parameter of a built insert in place, or hands it to the plug-in the node hosts; false
   * when the node takes no such parameter.
   */
  writeParam(insertId: string, type: string, name: string, value: unknown): boolean {
    const host = this.live.graph.nodes.get(insertId);
    if (isPluginParameterHost(host)) return typeof value === 'number' && host.writePluginParameter(name, value);
    const param = this.audioParam(insertId, type, name);
    if (!param || typeof value !== 'number' || !Number.isFinite(value)) return false;
    // The value the builder would have clamped it to, as a rebuild would give.
    const range = isEffectType(type) ? builderRange(type, name) : undefined;
    const target = range ? readParam(value, range) : value;
    const now = this.audio.currentTime;
    param.cancelScheduledValues(now);
    param.setValueAtTime(param.value, now);
    param.linearRampToValueAtTime(target, now + PARAM_RAMP_SECONDS);
    return true;
  }

  dispose(): void {
    for (const generation of [...this.fading, this.live]) this.retire(generation);
    this.effects = [];
  }

  private audioParam(insertId: string, type: string, name: string): AudioParam | undefined {
    const paramName = liveParamName(type, name);
    const node = this.live.graph.nodes.get(insertId) as unknown as Record<string, unknown> | undefined;
    const param = paramName && node?.[paramName];
    return param instanceof AudioParam ? param : undefined;
  }

  private generation(list: readonly ChainInsert[], gain: number): Generation {
    const graph = wireInserts(this.audio, this.build ? list : [], {
      build: this.build ?? (() => new GainNode(this.audio)),
      impulseCache: this.impulseCache,
      resolveKey: this.resolveKey,
    });
    const fader = new GainNode(this.audio, { gain });
    this.source.connect(graph.entry);
    graph.tail.connect(fader).connect(this.downstream);
    return { graph, fader, retired: false };
  }

  /**
   * A new graph fades in while the old one fades out; the old one goes when its fade has ended.
   * Before any audio has flowed there is nothing to fade, and the new graph takes over at once.
   */
  private rebuild(list: readonly ChainInsert[]): void {
    const previous = this.live;
    this.effects = list;
    const now = this.audio.currentTime;
    if (now === 0) {
      this.retire(previous);
      this.live = this.generation(list, 1);
      return;
    }
    this.live = this.generation(list, 0);
    const end = now + CROSSFADE_SECONDS;
    this.live.fader.gain.setValueAtTime(0, now);
    this.live.fader.gain.linearRampToValueAtTime(1, end);
    const out = previous.fader.gain;
    out.cancelScheduledValues(now);
    out.setValueAtTime(out.value, now);
    out.linearRampToValueAtTime(0, end);
    this.fading.add(previous);
    // The fade's end in audio time, not a wall-clock timer: an offline render runs faster than that.
    const timer = new ConstantSourceNode(this.audio, { offset: 0 });
    timer.connect(previous.fader);
    timer.onended = () => {
      timer.disconnect();
      this.retire(previous);
    };
    timer.start(now);
    timer.stop(end);
  }

  private retire(generation: Generation): void {
    this.fading.delete(generation);
    if (generation.retired) return;
    generation.retired = true;
    this.source.disconnect(generation.graph.entry);
    disposeInsertGraph(generation.graph);
    generation.fader.disconnect();
  }
}
