import '../../app/index.css';
import { afterEach, beforeAll, describe, expect, inject, it } from 'vitest';
import { page } from 'vitest/browser';
import { ProjectMenu } from '../../pages/studioScreen/projectMenu/ProjectMenu';
import { backendClient, configureBackend } from '../../services/backend';
import { createDefaultProject, createTrack } from '../../studio/model/factories';
import { readStoredRow } from '../../studio/model/read';
import { loadProject, studioStore, updateProject } from '../../studio/store/studioStore';
import { cleanup, render } from './render';

/** The project menu's versions and branches in Chromium, signed in to the real local backend. */
let projectId: string;

beforeAll(async () => {
  const backend = inject('backend');
  configureBackend({ url: backend.url, publicKey: backend.anonKey });
  const email = `menu-${crypto.randomUUID().slice(0, 8)}@example.test`;
  const password = 'correct horse battery';
  const { error } = await backendClient().auth.signUp({ email, password });
  if (error) throw error;
  await backendClient().auth.signInWithPassword({ email, password });
  const { data } = await backendClient()
    .from('projects')
    .insert({ name: 'Menu test' })
    .select('id')
    .single()
    .throwOnError();
  projectId = (data as { id: string }).id;
});

afterEach(cleanup);

const trackNames = () => studioStore.getState().project.tracks.map((t) => t.name);

/** A saved project with one track "Drums", and the menu that works on it. */
function openSavedProjectWithMenu() {
  loadProject(
    { ...createDefaultProject(), name: 'Menu test', tracks: [createTrack({ name: 'Drums' })] },
    readStoredRow(projectId, {}),
  );
  render(<ProjectMenu />);
}

async function choose(item: string) {
  await page.getByRole('button', { name: 'Project', exact: true }).click();
  await page.getByRole('menuitem', { name: item }).click();
}

describe('the project menu of a saved project', () => {
  it('saves a version, lists it below the current project, and reverts to it', async () => {
    openSavedProjectWithMenu();
    await choose('Version history…');
    const dialog = page.getByRole('dialog', { name: 'Version history' });
    await expect.element(dialog.getByText('Menu test (current)')).toBeVisible();
    await expect.element(dialog.getByText('No version history available')).toBeVisible();

    await dialog.getByRole('textbox', { name: 'Version name' }).fill('First mix');
    await dialog.getByRole('button', { name: 'Save version' }).click();
    await expect.element(dialog.getByText('v1 · First mix')).toBeVisible();

    updateProject((draft) => {
      draft.tracks.push(createTrack({ name: 'Late idea' }));
    }, 'Add track');
    await dialog.getByRole('button', { name: 'Revert to v1' }).click();
    await expect.element(page.getByText('Reverted to v1')).toBeVisible();
    expect(trackNames()).toEqual(['Drums']);
  });

  it('keeps branches: create (snapshotted), switch and merge', async () => {
    openSavedProjectWithMenu();
    await choose('Branches…');
    const dialog = page.getByRole('dialog', { name: 'Branches' });
    await expect.element(dialog.getByText('main(active)')).toBeVisible();

    await dialog.getByRole('textbox', { name: 'Branch name' }).fill('chorus idea');
    await dialog.getByRole('button', { name: 'Create branch' }).click();
    await expect.element(page.getByText('Branch "chorus idea" created and saved')).toBeVisible();

    await dialog.getByRole('button', { name: 'Switch' }).click();
    await expect.element(dialog.getByText('chorus idea(active)')).toBeVisible();
    updateProject((draft) => {
      draft.tracks.push(createTrack({ name: 'Chorus synth' }));
    }, 'Add track');
    await dialog.getByRole('button', { name: 'Switch' }).click();
    await expect.element(dialog.getByText('main(active)')).toBeVisible();
    expect(trackNames()).toEqual(['Drums']);

    await dialog.getByRole('button', { name: 'Merge' }).click();
    await expect.element(page.getByText('Branch merged successfully')).toBeVisible();
    expect(trackNames()).toEqual(['Drums', 'Chorus synth']);
  });
});
