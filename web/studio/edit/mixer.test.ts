import { describe, expect, it } from 'vitest';
import { planMix } from '../../audio/mixer/routingPlan';
import { projectWith } from '../../tests/support/testProject';
import type { Project } from '../model/types';
import { recallMixerScene, removeSend, saveMixerScene, setEqBand, setSend, setTrackOutput } from './mixer';
import { applyOutcome, isRefusal, type Outcome } from './outcome';
import { toggleBusInput } from './tracks';

const base = () =>
  projectWith([
    { id: 'vox', name: 'Vox' },
    { id: 'A', name: 'Bus A', type: 'bus' },
    { id: 'B', name: 'Bus B', type: 'bus' },
  ]);

function apply(project: Project, outcome: Outcome): Project {
  expect(isRefusal(outcome)).toBe(false);
  return applyOutcome(project, outcome);
}
function track(project: Project, id: string) {
  const found = project.tracks.find((t) => t.id === id);
  if (!found) throw new Error(`no track ${id}`);
  return found;
}

describe('routing edits', () => {
  it('A→B then B→A: the second is refused with the loop text, by output, bus input or send', () => {
    const routed = apply(base(), setTrackOutput(base(), 'A', 'B'));
    const text = '"Bus B" can\'t be routed to "Bus A": "Bus A" already feeds "Bus B".';
    expect(setTrackOutput(routed, 'B', 'A')).toEqual({ refused: text });
    expect(toggleBusInput(routed, 'A', 'B')).toEqual({ refused: text });
    expect(setSend(routed, 'B', 'A', { amount: 0.5 })).toEqual({ refused: text });
  });

  it("an output moves the track between buses, in groupId and in the buses' inputs alike", () => {
    let project = apply(base(), setTrackOutput(base(), 'vox', 'A'));
    expect(track(project, 'A').busInputIds).toEqual(['vox']);
    project = apply(project, setTrackOutput(project, 'vox', 'B'));
    expect(track(project, 'vox').groupId).toBe('B');
    expect(track(project, 'A').busInputIds).toEqual([]);
    expect(track(project, 'B').busInputIds).toEqual(['vox']);
    project = apply(project, setTrackOutput(project, 'vox', null));
    expect(track(project, 'vox').groupId).toBeUndefined();
    expect(planMix(project.tracks).strips.find((s) => s.id === 'vox')?.output).toBe('master');
  });

  it('a send is added post-fader at 0.5, changed in place, clamped to 0..1 and removed', () => {
    let project = apply(base(), setSend(base(), 'vox', 'A', {}));
    expect(track(project, 'vox').sendRouting).toEqual([{ targetTrackId: 'A', amount: 0.5, preFader: false }]);
    project = apply(project, setSend(project, 'vox', 'A', { amount: 3, preFader: true }));
    expect(track(project, 'vox').sendRouting).toEqual([{ targetTrackId: 'A', amount: 1, preFader: true }]);
    expect(setSend(project, 'vox', 'A', { amount: Number.NaN })).toEqual({ refused: null });
    project = apply(project, removeSend(project, 'vox', 'A'));
    expect(track(project, 'vox').sendRouting).toEqual([]);
  });

  it('EQ bands clamp to ±12 dB and ignore non-finite values', () => {
    const project = apply(base(), setEqBand(base(), 'vox', 'mid', 30));
    expect(track(project, 'vox').eq).toEqual({ low: 0, mid: 12, high: 0 });
    expect(setEqBand(project, null, 'low', Number.NaN)).toEqual({ refused: null });
  });
});

describe('mixer scenes', () => {
  it('recall writes the stored volume, pan, mute and solo back and names the scene', () => {
    const saved = apply(base(), saveMixerScene(base(), ' Verse ', '2026-01-01T00:00:00Z'));
    const [scene] = saved.mixerScenes ?? [];
    if (!scene) throw new Error('no scene saved');
    expect(scene.name).toBe('Verse');
    const changed = apply(saved, {
      description: 'x',
      recipe: (d) => void Object.assign(track(d, 'vox'), { volume: 0.1, pan: 1, muted: true }),
    });
    const recall = recallMixerScene(changed, scene.id);
    expect(recall).toMatchObject({ notice: { title: 'Recalled scene "Verse"' } });
    expect(track(apply(changed, recall), 'vox')).toMatchObject({ volume: 0.8, pan: 0, muted: false });
    expect(saveMixerScene(base(), '  ')).toEqual({ refused: 'A scene needs a name.' });
  });
});
