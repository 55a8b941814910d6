import '../../app/index.css';
import { afterEach, expect, it } from 'vitest';
import { page } from 'vitest/browser';
import { EffectChainPanel } from '../../pages/studioScreen/effects/EffectChainPanel';
import { createDefaultProject, createTrack } from '../../studio/model/factories';
import { loadProject, studioStore } from '../../studio/store/studioStore';
import { cleanup, render } from './render';

afterEach(cleanup);

it('an insert copied from its card menu is pasted into another track as a copy of its own', async () => {
  const vox = createTrack({
    name: 'Vox',
    effects: [
      { id: 'effect-1', name: 'Compressor', type: 'compressor', enabled: true, parameters: { ratio: 8 }, wetGain: 1 },
    ],
  });
  const bass = createTrack({ name: 'Bass' });
  loadProject({ ...createDefaultProject(), tracks: [vox, bass] });

  render(<EffectChainPanel owner={{ trackId: vox.id }} title="Vox" />);
  await expect.element(page.getByRole('button', { name: 'Paste' })).toBeDisabled();
  await page.getByRole('button', { name: 'More for Compressor' }).click();
  await page.getByRole('menuitem', { name: 'Copy' }).click();

  render(<EffectChainPanel owner={{ trackId: bass.id }} title="Bass" />);
  await page.getByRole('button', { name: 'Paste' }).click();
  await expect.element(page.getByRole('listitem', { name: 'Compressor' })).toBeVisible();
  const [pasted] = studioStore.getState().project.tracks[1]?.effects ?? [];
  expect(pasted).toMatchObject({ type: 'compressor', parameters: { ratio: 8 }, wetGain: 1 });
  expect(pasted?.id).not.toBe('effect-1');
  expect(studioStore.getState().project.tracks[0]?.effects).toHaveLength(1);
});
