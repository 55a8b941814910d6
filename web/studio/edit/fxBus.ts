/** FX buses: a bus track built from a preset, with the chosen tracks routed or sent into it. */
import { generateId } from '../ids';
import { createTrack } from '../model/factories';
import type { EffectInsert, Project, Track } from '../model/types';
import { withProjectTempo } from './effectChain';
import type { Outcome } from './outcome';
import { refuse } from './outcome';
import { appendTracks } from './tracks';

interface FxBusPreset {
  label: string;
  busName: string;
  color: string;
  /** ≥ 1 makes a summing bus; below, each chosen track sends this much. */
  sendAmount: number;
  inserts: { type: string; name: string; parameters: Record<string, number> }[];
}

export const FX_BUS_PRESETS: Record<string, FxBusPreset> = {
  'reverb-send': {
    label: 'Reverb Send',
    busName: 'Reverb',
    color: '#38bdf8',
    sendAmount: 0.35,
    inserts: [
      {
        type: 'reverb',
        name: 'Reverb',
        parameters: {
          type: 1,
          size: 0.7,
          decay: 2.8,
          damping: 0.45,
          diffusion: 0.9,
          predelay: 0.02,
          lowCut: 150,
          highCut: 10000,
          modDepth: 0.3,
          modRate: 0.5,
          width: 1.4,
          early: 0.3,
          freeze: 0,
          wet: 1,
          dry: 0,
        },
      },
    ],
  },
  'parallel-compression': {
    label: 'Parallel Compression',
    busName: 'Parallel Comp',
    color: '#f97316',
    sendAmount: 0.5,
    inserts: [
      {
        type: 'compressor',
        name: 'Crush',
        parameters: { threshold: -30, ratio: 10, attack: 0.001, release: 0.08, knee: 0, makeupGain: 6 },
      },
    ],
  },
  'delay-throw': {
    label: 'Delay Throw',
    busName: 'Delay',
    color: '#a855f7',
    sendAmount: 0.3,
    inserts: [
      {
        type: 'delay',
        name: 'Throw',
        // syncBpm 1 marks the delay tempo-synced: the bus's insert takes the project's tempo.
        parameters: { time: 0.375, feedback: 0.4, wet: 1, dry: 0, pingPong: 1, syncBpm: 1 },
      },
    ],
  },
  'drum-bus': {
    label: 'Drum Glue Bus',
    busName: 'Drum Bus',
    color: '#eab308',
    sendAmount: 1,
    inserts: [
      {
        type: 'glue-compressor',
        name: 'Glue',
        parameters: { threshold: -18, ratio: 2, attack: 0.02, release: 0.3, knee: 12, makeupGain: 2 },
      },
      { type: 'saturation', name: 'Drive', parameters: { drive: 1.6, mode: 0, mix: 0.5 } },
    ],
  },
};

/** Inserts of a send bus carry only the effect: dry 0, wet 1, mix 1 where the preset has them. */
function fullyWet(parameters: Record<string, number>): Record<string, number> {
  const wet = { ...parameters };
  if ('dry' in wet) wet.dry = 0;
  if ('wet' in wet) wet.wet = 1;
  if ('mix' in wet) wet.mix = 1;
  return wet;
}

export function addFxBus(project: Project, presetId: string, trackIds: readonly string[] = []): Outcome {
  const preset = Object.hasOwn(FX_BUS_PRESETS, presetId) ? FX_BUS_PRESETS[presetId] : undefined;
  if (!preset) return refuse(`Unknown FX bus "${presetId}"`);
  const summing = preset.sendAmount >= 1;
  const playable = project.tracks.filter((t) => t.type === 'audio' || t.type === 'midi');
  const chosen: Track[] =
    trackIds.length > 0 ? playable.filter((t) => trackIds.includes(t.id)) : summing ? [] : playable;
  const busCount = project.tracks.filter((t) => t.type === 'bus').length;
  const name = busCount > 0 ? `${preset.busName} ${busCount + 1}` : preset.busName;
  const effects: EffectInsert[] = preset.inserts.map((insert) => ({
    id: generateId('effect'),
    name: insert.name,
    type: insert.type,
    enabled: true,
    parameters: withProjectTempo(
      insert.type,
      summing ? { ...insert.parameters } : fullyWet(insert.parameters),
      project.bpm,
    ),
  }));
  const chosenIds = chosen.map((t) => t.id);
  const bus = createTrack({ type: 'bus', name, color: preset.color, effects, busInputIds: summing ? chosenIds : [] });
  const outcome = appendTracks(project, `Add ${preset.label}`, [bus], (draft) => {
    for (const track of draft.tracks) {
      if (!chosenIds.includes(track.id)) continue;
      if (summing) {
        track.groupId = bus.id;
      } else {
        const others = (track.sendRouting ?? []).filter((s) => s.targetTrackId !== bus.id);
        track.sendRouting = [...others, { targetTrackId: bus.id, amount: preset.sendAmount, preFader: false }];
      }
    }
  });
  if ('refused' in outcome) return outcome;
  const n = chosen.length;
  const title =
    n === 0
      ? `Added "${name}" — route tracks to it from the mixer's sends`
      : `${preset.label}: ${n} track${n === 1 ? '' : 's'} ${summing ? 'routed into' : 'sending to'} "${name}"`;
  return { ...outcome, notice: { kind: 'success', title } };
}
