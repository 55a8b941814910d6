/**
 * The web plug-ins of live insert chains: one loaded instance per insert id and audio context,
 * kept across rebuilds of the chain until the insert goes. While an instance loads, or after its
 * load failed, its insert is a unity gain, and its status says why.
 */
import { CROSSFADE_SECONDS } from '../../audio/chains/insertChain';
import type { ChainInsert, EffectNodeBuilder, ExternalRef, PluginParameterHost } from '../../audio/chains/types';
import { composite } from '../../audio/effects/graph';
import { catalogue, getCatalogue } from '../native/catalogueStore';
import type { ParamInfo } from '../native/pluginRecords';
import { loadWamPlugin, type WamInstance, type WamLoad } from './wamHost';

export type WebPluginStatus = { state: 'loading' } | { state: 'ready' } | { state: 'failed'; error: string };

interface Entry {
  uid: string;
  context: BaseAudioContext;
  status: WebPluginStatus;
  instance?: WamInstance;
  params: ParamInfo[];
  /** The plain values last sent to the instance, by parameter id. */
  sent: Map<string, number>;
  /** The feed into the instance of the graph that plays it now. */
  feed?: GainNode;
  /** The insert went while its plug-in was loading. */
  swept: boolean;
}

type Listener = (insertId: string, status: WebPluginStatus) => void;
type Loader = (url: string, context: BaseAudioContext, instanceId: string) => Promise<WamLoad>;

/** A plain value sent as (v − min)/(max − min) of its parameter's range, or 0 for an empty range. */
export function normalisedValue(param: Pick<ParamInfo, 'min' | 'max'>, value: number): number {
  return param.max > param.min ? (value - param.min) / (param.max - param.min) : 0;
}

type WebPluginInsert = ChainInsert & { external: ExternalRef };

export function isWebPluginInsert(insert: ChainInsert): insert is WebPluginInsert {
  return insert.type === 'external' && insert.external?.format === 'wam';
}

export class WebPluginInserts {
  private readonly entries = new Map<string, Entry>();
  private readonly listeners = new Set<Listener>();

  constructor(private readonly load: Loader = loadWamPlugin) {}

  /**
   * A builder for live chains: web plug-in inserts play their loaded instance (and start loading
   * it when they have none), everything else goes to `base`. Chain owners rebuild when a status
   * turns "ready" (`subscribe`).
   */
  builder(base: EffectNodeBuilder): EffectNodeBuilder {
    return (insert, audio, context) => {
      if (!isWebPluginInsert(insert)) return base(insert, audio, context);
      const entry = this.ensure(insert, audio);
      if (!entry.instance) return new GainNode(audio);
      this.sendParameters(entry, insert.parameters);
      return this.attach(entry, entry.instance);
    };
  }

  status(insertId: string): WebPluginStatus | undefined {
    return this.entries.get(insertId)?.status;
  }

  subscribe(listener: Listener): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** Disposes every instance whose insert is no longer live; one still loading goes when it arrives. */
  sweep(liveIds: Iterable<string>): void {
    const live = new Set(liveIds);
    for (const [id, entry] of this.entries) {
      if (live.has(id)) continue;
      if (entry.status.state === 'loading') {
        entry.swept = true;
        continue;
      }
      entry.instance?.dispose();
      this.entries.delete(id);
    }
  }

  private ensure(insert: WebPluginInsert, context: BaseAudioContext): Entry {
    const ref = insert.external;
    const known = this.entries.get(insert.id);
    if (known && known.uid === ref.uid && known.context === context) {
      known.swept = false;
      return known;
    }
    known?.instance?.dispose();
    const entry: Entry = {
      uid: ref.uid,
      context,
      status: { state: 'loading' },
      params: [],
      sent: new Map(),
      swept: false,
    };
    this.entries.set(insert.id, entry);
    void this.load(ref.path, context, insert.id).then((outcome) => this.settle(insert, entry, outcome));
    return entry;
  }

  private settle(insert: ChainInsert, entry: Entry, outcome: WamLoad): void {
    const current = this.entries.get(insert.id) === entry;
    if ('error' in outcome) {
      console.error(`Could not load ${insert.name ?? insert.external?.name} for playback:`, outcome.error);
      if (current) this.setStatus(insert.id, entry, { state: 'failed', error: outcome.error });
      return;
    }
    if (!current || entry.swept) {
      outcome.instance.dispose();
      if (current) this.entries.delete(insert.id);
      return;
    }
    entry.instance = outcome.instance;
    entry.params = outcome.info.params;
    this.sendParameters(entry, insert.parameters);
    if (!getCatalogue().plugins.some((plugin) => plugin.uid === outcome.info.uid)) {
      catalogue.upsertPlugin(outcome.info);
    }
    this.setStatus(insert.id, entry, { state: 'ready' });
  }

  private setStatus(insertId: string, entry: Entry, status: WebPluginStatus): void {
    entry.status = status;
    for (const listener of [...this.listeners]) listener(insertId, status);
  }

  /** Sends the stored values that differ from what the instance last received. */
  private sendParameters(entry: Entry, stored: Readonly<Record<string, unknown>>): void {
    for (const param of entry.params) {
      const value = stored[param.id];
      if (typeof value === 'number' && Number.isFinite(value)) this.sendParameter(entry, param, value);
    }
  }

  private sendParameter(entry: Entry, param: ParamInfo, value: number): void {
    if (entry.sent.get(param.id) === value) return;
    entry.sent.set(param.id, value);
    void entry.instance?.setParam(param.id, normalisedValue(param, value));
  }

  /**
   * The instance inside one graph of its chain: feed → instance → out. A rebuilt chain crossfades
   * from its old graph to its new one, and both graphs reach this one instance; its input moves from
   * the old feed to the new over the same crossfade, so it hears its input once throughout. An
   * instrument takes no input: its feed carries the chain straight to the out, where they sum.
   */
  private attach(entry: Entry, instance: WamInstance): AudioNode & PluginParameterHost {
    const { node, context: audio } = instance;
    const feed = new GainNode(audio);
    const out = new GainNode(audio);
    feed.connect(node.numberOfInputs > 0 ? node : out);
    node.connect(out);
    const previous = entry.feed;
    const now = audio.currentTime;
    if (previous && now > 0) {
      feed.gain.setValueAtTime(0, now);
      feed.gain.linearRampToValueAtTime(1, now + CROSSFADE_SECONDS);
      previous.gain.cancelScheduledValues(now);
      previous.gain.setValueAtTime(previous.gain.value, now);
      previous.gain.linearRampToValueAtTime(0, now + CROSSFADE_SECONDS);
    }
    entry.feed = feed;
    const wrapper = composite(feed, out, () => {
      try {
        node.disconnect(out);
      } catch {
        // The instance was disposed first, its connections with it.
      }
    }) as AudioNode & PluginParameterHost;
    wrapper.writePluginParameter = (id, value) => {
      const param = entry.params.find((candidate) => candidate.id === id);
      if (!param || !Number.isFinite(value)) return false;
      this.sendParameter(entry, param, value);
      return true;
    };
    return wrapper;
  }
}

/** The page's one map of loaded web plug-ins. */
export const webPluginInserts = new WebPluginInserts();
