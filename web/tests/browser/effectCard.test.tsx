import '../../app/index.css';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { page, userEvent } from 'vitest/browser';
import { buildEffectNode } from '../../audio/effects/buildEffectNode';
import { createEffectBuildContext } from '../../audio/effects/graph';
import { notApprovedRefusal } from '../../audio/chains/wamOrigins';
import { EffectCard } from '../../pages/studioScreen/effects/EffectCard';
import { webPluginInserts } from '../../services/webPlugins/webPluginInserts';
import { createDefaultProject, createTrack } from '../../studio/model/factories';
import type { EffectInsert } from '../../studio/model/types';
import { handleUndo, loadProject, studioStore, useStudio } from '../../studio/store/studioStore';
import { cleanup, render } from './render';

afterEach(cleanup);

const track = createTrack({ name: 'Vox' });
const owner = { trackId: track.id };

/** The track's first insert as its card, fed from the store as the chain panel feeds it. */
function FirstCard() {
  const insert = useStudio((s) => s.project.tracks[0]?.effects[0]);
  return insert ? (
    <ol>
      <EffectCard
        owner={owner}
        insert={insert}
        index={0}
        count={1}
        tempo={120}
        blend
        dragOver={false}
        onDragOverIndex={() => {}}
      />
    </ol>
  ) : null;
}

const stored = () => studioStore.getState().project.tracks[0]?.effects[0];
const bands = () => stored()?.dynamicBands as { frequency: number; enabled: boolean; mode: string; release: number }[];

async function typeInto(label: string, text: string) {
  const cell = page.getByRole('spinbutton', { name: label });
  await cell.fill(text);
  await userEvent.keyboard('{Enter}');
}

describe('the dynamic EQ band editor', () => {
  it('shows the default bands, edits each value of a band undoably, and clamps what is typed', async () => {
    const insert: EffectInsert = {
      id: 'effect-d',
      name: 'Dynamic eq',
      type: 'dynamic-eq',
      enabled: true,
      parameters: { mix: 1 },
    };
    loadProject({ ...createDefaultProject(), tracks: [{ ...track, effects: [insert] }] });
    render(<FirstCard />);
    const rows = page.getByRole('rowheader');
    await expect.element(rows.first()).toHaveTextContent('80 Hz');
    expect(rows.elements().map((row) => row.textContent)).toEqual(['80 Hz', '400 Hz', '2.5 kHz', '9.0 kHz']);
    await expect.element(page.getByRole('combobox', { name: 'Band 1 Ratio' })).toHaveValue('3');
    await expect.element(page.getByRole('spinbutton', { name: 'Band 1 Attack (ms)' })).toHaveValue(10);
    await expect.element(page.getByRole('spinbutton', { name: 'Band 4 Release (ms)' })).toHaveValue(100);

    await typeInto('Band 3 Freq', '30000');
    expect(bands()[2]?.frequency).toBe(20000);
    await expect.element(rows.nth(2)).toHaveTextContent('20.0 kHz');
    expect(studioStore.getState().project.tracks[0]?.effects[0]?.parameters).toEqual({ mix: 1 });

    const on = page.getByRole('button', { name: 'Band 1 on' });
    await expect.element(on).toHaveAttribute('title', 'Disable band');
    await on.click();
    await expect.element(on).toHaveTextContent('OFF');
    await expect.element(on).toHaveAttribute('title', 'Enable band');
    expect(bands()[0]?.enabled).toBe(false);

    await page.getByRole('checkbox', { name: 'Band 2 boost' }).click();
    expect(bands()[1]?.mode).toBe('boost');
    await typeInto('Band 2 Release (ms)', '250');
    expect(bands()[1]?.release).toBe(0.25);
    await page.getByRole('combobox', { name: 'Band 2 Ratio' }).selectOptions('8:1');
    expect(bands().map((band) => (band as unknown as { ratio: number }).ratio)).toEqual([3, 8, 2.5, 3]);

    for (let i = 0; i < 5; i++) handleUndo();
    expect(stored()?.dynamicBands).toBeUndefined();
    await expect.element(rows.nth(2)).toHaveTextContent('2.5 kHz');
    await expect.element(page.getByRole('spinbutton', { name: 'Band 3 Freq' })).toHaveValue(2500);
  });
});

describe('the card of a web plug-in insert', () => {
  it('shows why its plug-in did not load, and that it passes audio meanwhile', async () => {
    const url = 'https://plugins.example.com/gain.js';
    const insert: EffectInsert = {
      id: 'effect-w',
      name: 'Gain',
      type: 'external',
      enabled: true,
      parameters: {},
      external: { uid: `wam:${url}:Gain`, format: 'wam', path: url, pluginId: 'Gain', name: 'Gain' },
    };
    loadProject({ ...createDefaultProject(), tracks: [{ ...track, effects: [insert] }] });
    vi.spyOn(console, 'error').mockImplementation(() => {});
    render(<FirstCard />);
    const audio = new OfflineAudioContext({ numberOfChannels: 1, length: 128, sampleRate: 48_000 });
    webPluginInserts.builder(buildEffectNode)(insert, audio, createEffectBuildContext());
    await expect.element(page.getByRole('status')).toHaveTextContent(notApprovedRefusal('https://plugins.example.com'));
    await expect
      .element(page.getByRole('status'))
      .toHaveTextContent('Until it loads, this insert passes audio unchanged.');
    webPluginInserts.sweep([]);
    vi.restoreAllMocks();
  });
});
