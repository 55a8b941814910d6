import { readFile } from 'node:fs/promises';
import { expect, test, type Page } from '@playwright/test';
import { appUrl } from './app';
import { createAccount, freshEmail, runBackend, signInThroughPage } from './accounts';
import { listObjects, putObject, service, wavBytes } from './audioFiles';

// Screenshots taken here are artefacts for people to look at, written to web/test-results/ (git-ignored);
// none is compared against a stored image.

async function putSound(path: string, body: Buffer): Promise<void> {
  await putObject('sounds', path, body);
}

async function listSounds(userId: string): Promise<string[]> {
  return listObjects('sounds', userId);
}

async function getSound(path: string): Promise<Buffer> {
  const { url, headers } = service();
  const response = await fetch(`${url}/storage/v1/object/sounds/${path}`, { headers });
  if (!response.ok) throw new Error(`download: ${response.status}`);
  return Buffer.from(await response.arrayBuffer());
}

async function openProjectMenu(page: Page, item: string): Promise<void> {
  await page.getByRole('button', { name: 'Project', exact: true }).click();
  await page.getByRole('menuitem', { name: item }).click();
}

async function importFile(
  page: Page,
  name: string,
  text: string,
  mode: 'Replace this project' | 'Add its tracks to this project',
) {
  await openProjectMenu(page, 'Import project…');
  const dialog = page.getByRole('dialog', { name: 'Import project' });
  await dialog
    .getByLabel('Project file')
    .setInputFiles({ name, mimeType: 'application/json', buffer: Buffer.from(text) });
  await dialog.getByRole('radio', { name: mode }).check();
  await dialog.getByRole('button', { name: 'Import', exact: true }).click();
  await expect(dialog).toBeHidden();
}

async function exportFile(page: Page, embedAudio: boolean): Promise<{ name: string; json: Record<string, unknown> }> {
  await openProjectMenu(page, 'Export project…');
  const dialog = page.getByRole('dialog', { name: 'Export project' });
  await dialog.getByRole('checkbox', { name: 'Embed audio' }).setChecked(embedAudio);
  await page.screenshot({ path: 'test-results/project-export-dialog.png' });
  const download = page.waitForEvent('download');
  await dialog.getByRole('button', { name: 'Export', exact: true }).click();
  const file = await download;
  const json = JSON.parse(await readFile(await file.path(), 'utf8')) as Record<string, unknown>;
  return { name: file.suggestedFilename(), json };
}

type FileClip = { name: string; audioUrl?: string; audioData?: string };
const firstClip = (json: Record<string, unknown>) =>
  (json.project as { tracks: { clips: FileClip[] }[] }).tracks[0]?.clips[0] as FileClip;

test('a project exported with its audio embedded imports back with the audio in the user’s sounds', async ({
  page,
}) => {
  const email = freshEmail('project-file');
  const userId = await createAccount(email);
  const wav = wavBytes();
  await putSound(`${userId}/source.wav`, wav);
  const { url } = runBackend();
  const sourceUrl = `${url}/storage/v1/object/public/sounds/${userId}/source.wav`;

  await signInThroughPage(page, email);
  await page.goto(appUrl('/studio?view=arrangement'));

  // A track whose clip plays from the user's stored audio.
  const start = {
    schema: 'quorvale-project',
    version: 1,
    project: {
      name: 'Round trip',
      tracks: [{ name: 'Drums', clips: [{ name: 'Loop', startTime: 0, duration: 2, audioUrl: sourceUrl }] }],
    },
  };
  await importFile(page, 'start.quorvale.json', JSON.stringify(start), 'Add its tracks to this project');
  await expect(page.getByText('Merged 1 tracks into project')).toBeVisible();
  await expect(page.getByText('Loop · 0s–2s')).toBeVisible();

  const exported = await exportFile(page, true);
  expect(exported.name).toBe('Untitled Project.quorvale.json');
  expect(exported.json).toMatchObject({ schema: 'quorvale-project', version: 1, hasEmbeddedAudio: true });
  await expect(page.getByText(/^Exported 1 tracks \(\d+(\.\d)? KB, audio embedded\)$/)).toBeVisible();
  const embedded = firstClip(exported.json);
  expect(embedded.audioUrl).toBe(sourceUrl);
  expect(embedded.audioData).toBe(`data:audio/wav;base64,${wav.toString('base64')}`);

  // Importing the file uploads its audio again as the user's own sound.
  await importFile(page, exported.name, JSON.stringify(exported.json), 'Replace this project');
  const imported = page.locator('[data-sonner-toast]', { hasText: 'Replaced project — 1 tracks' });
  await expect(imported).toBeVisible();
  await expect(page.getByText('Loop · 0s–2s')).toBeVisible();
  const stored = (await listSounds(userId)).filter((name) =>
    /^imported-[0-9a-f-]{36}\.wav$/.test(name.split('/').pop() ?? ''),
  );
  expect(stored).toHaveLength(1);
  const objectPath = stored[0]?.includes('/') ? (stored[0] as string) : `${userId}/${stored[0]}`;
  expect(await getSound(objectPath)).toEqual(wav);

  // The clip now plays from that upload: a plain export names it.
  const again = await exportFile(page, false);
  expect(firstClip(again.json)).toEqual(
    expect.objectContaining({ audioUrl: `${url}/storage/v1/object/public/sounds/${objectPath}` }),
  );
  expect(firstClip(again.json).audioData).toBeUndefined();
  await page.screenshot({ path: 'test-results/project-file.png' });

  // "Undo import" restores the project before the import and removes the upload.
  await imported.getByRole('button', { name: 'Undo import' }).click();
  await expect
    .poll(async () => (await listSounds(userId)).some((name) => name.endsWith(objectPath.split('/').pop() as string)))
    .toBe(false);
  const restored = await exportFile(page, false);
  expect(firstClip(restored.json).audioUrl).toBe(sourceUrl);
});
