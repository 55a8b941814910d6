import '../../app/index.css';
import { afterEach, describe, expect, it } from 'vitest';
import { page } from 'vitest/browser';
import { SidechainPanel } from '../../pages/studioScreen/effects/SidechainPanel';
import { createDefaultProject, createTrack } from '../../studio/model/factories';
import type { EffectInsert } from '../../studio/model/types';
import { handleUndo, loadProject, studioStore, useStudio } from '../../studio/store/studioStore';
import { cleanup, render } from './render';

afterEach(cleanup);

const compressor: EffectInsert = {
  id: 'effect-1',
  name: 'Compressor',
  type: 'compressor',
  enabled: true,
  parameters: {},
  wetGain: 1,
  sidechainSourceTrackId: 'track-deleted-long-ago',
};
const kick = createTrack({ name: 'Kick' });
const bass = createTrack({ name: 'Bass', effects: [compressor] });

/** The bass compressor's key panel, fed from the store as the effect card feeds it. */
function BassKey() {
  const insert = useStudio((s) => s.project.tracks[1]?.effects[0]);
  return insert ? <SidechainPanel owner={{ trackId: bass.id }} insert={insert} /> : null;
}

const storedInsert = () => studioStore.getState().project.tracks[1]?.effects[0];

describe('the sidechain panel of a track compressor', () => {
  it('shows a deleted key track as none, offers only the other tracks, and keys the insert undoably', async () => {
    loadProject({ ...createDefaultProject(), tracks: [kick, bass] });
    render(<BassKey />);
    const key = page.getByRole('combobox', { name: 'Sidechain' });
    await expect.element(key).toHaveTextContent('None');
    await expect.element(page.getByRole('switch', { name: 'Key Listen' })).toBeDisabled();

    await key.click();
    const options = page.getByRole('option');
    expect(options.elements().map((option) => option.textContent)).toEqual(['None', 'Kick']);
    await page.getByRole('option', { name: 'Kick' }).click();
    await expect.element(key).toHaveTextContent('Kick');
    expect(storedInsert()?.sidechainSourceTrackId).toBe(kick.id);

    await page.getByRole('switch', { name: 'Key Listen' }).click();
    expect(storedInsert()?.sidechainKeyListen).toBe(true);

    handleUndo();
    handleUndo();
    expect(storedInsert()?.sidechainSourceTrackId).toBe('track-deleted-long-ago');
    expect(storedInsert()?.sidechainKeyListen).toBeUndefined();
  });

  it('choosing none leaves the insert unkeyed', async () => {
    loadProject({
      ...createDefaultProject(),
      tracks: [kick, { ...bass, effects: [{ ...compressor, sidechainSourceTrackId: kick.id }] }],
    });
    render(<BassKey />);
    await page.getByRole('combobox', { name: 'Sidechain' }).click();
    await page.getByRole('option', { name: 'None' }).click();
    expect(storedInsert()?.sidechainSourceTrackId).toBeUndefined();
  });
});
