import { expect, test, type Browser, type Page } from '@playwright/test';
import { appUrl } from './app';
import { restAs, serviceSelect, signedUpAccount, signInThroughPage, type Account } from './accounts';

// Screenshots taken here are artefacts for people to look at, written to web/test-results/ (git-ignored);
// none is compared against a stored image.

/** Opening, saving and conflicts of stored projects, against the run's real local backend. */

/** Inserts a row as `who`, under the row-level policies, and returns it. */
async function insertAs<T>(who: Account, table: string, row: object): Promise<T> {
  const rows = (await restAs(who, `/rest/v1/${table}`, { method: 'POST', body: JSON.stringify(row) })) as T[];
  return rows[0] as T;
}

async function openStudio(page: Page, projectId?: string): Promise<void> {
  await page.goto(appUrl(projectId ? `/studio?project=${projectId}&view=arrangement` : '/studio?view=arrangement'));
  await expect(saveButton(page)).toBeVisible();
  if (projectId) await expect(page.getByText(/^Loaded project: /)).toBeVisible();
}

async function addAudioTrack(page: Page): Promise<void> {
  await page.getByRole('button', { name: '+ Add track' }).click();
  await page.getByRole('menuitem', { name: 'Audio track', exact: true }).click();
}

const saveButton = (page: Page) => page.getByRole('button', { name: 'Save', exact: true });
const unsavedMark = (page: Page) => page.getByRole('status').getByText('Unsaved changes');
const trackNames = (page: Page) => page.getByRole('list', { name: 'Tracks' }).locator(':scope > li');

async function signedInPage(browser: Browser, who: Account): Promise<Page> {
  const context = await browser.newContext();
  const page = await context.newPage();
  await signInThroughPage(page, who.email);
  return page;
}

/** The project open in two signed-in windows of their own, `first` for `a` and `second` for `b`. */
async function twoWindows(browser: Browser, a: Account, b: Account, projectId: string) {
  const first = await signedInPage(browser, a);
  const second = await signedInPage(browser, b);
  await openStudio(first, projectId);
  await openStudio(second, projectId);
  return { first, second };
}

async function addTrackAndSave(page: Page): Promise<void> {
  await addAudioTrack(page);
  await saveButton(page).click();
  await expect(page.getByText('Project saved!')).toBeVisible();
}

async function storedRow(projectId: string): Promise<{ version: number; tracks: unknown[] } | undefined> {
  const rows = await serviceSelect('projects', `id=eq.${projectId}&select=version,tracks`);
  return rows[0] as { version: number; tracks: unknown[] } | undefined;
}

test('a saved project reopens the same after a reload', async ({ page }) => {
  const me = await signedUpAccount('persist');
  await signInThroughPage(page, me.email);
  await openStudio(page);
  await addAudioTrack(page);
  await page.getByRole('button', { name: 'Add clip' }).click();
  await expect(unsavedMark(page)).toBeVisible();

  await saveButton(page).click();
  const naming = page.getByRole('dialog', { name: 'Name your project' });
  await naming.getByRole('textbox').fill('Reload Check');
  await naming.getByRole('button', { name: 'Save' }).click();
  await expect(page.getByText('Project created!')).toBeVisible();
  await expect(unsavedMark(page)).toBeHidden();
  await expect(page).toHaveURL(/[?&]project=[0-9a-f-]{36}/);
  const id = new URL(page.url()).searchParams.get('project') as string;

  const [row] = (await serviceSelect('projects', `id=eq.${id}&select=name,user_id,version,tracks,duration`)) as {
    name: string;
    user_id: string;
    version: number;
    tracks: { name: string; clips: unknown[] }[];
    duration: number;
  }[];
  expect(row).toMatchObject({ name: 'Reload Check', user_id: me.id, version: 1, duration: 240000 });
  expect(row?.tracks).toHaveLength(1);

  const recent = await page.evaluate(() => JSON.parse(localStorage.getItem('qv_recent_projects') ?? '[]') as unknown);
  expect(recent).toEqual([expect.objectContaining({ id, name: 'Reload Check' })]);

  await page.reload();
  await expect(page.getByText('Loaded project: Reload Check')).toBeVisible();
  await expect(page.getByRole('heading', { name: 'Reload Check' })).toBeVisible();
  await expect(trackNames(page)).toHaveCount(1);
  await expect(page.getByText('New Clip · 0s–8s')).toBeVisible();
  await expect(unsavedMark(page)).toBeHidden();
  await page.screenshot({ path: 'test-results/persistence-reopened.png' });
});

test('two members save one team project: the second save is told someone else saved it', async ({ browser }) => {
  const owner = await signedUpAccount('team-owner');
  const member = await signedUpAccount('team-member');
  const team = await insertAs<{ id: string }>(owner, 'teams', { name: 'Band' });
  await insertAs(owner, 'team_members', { team_id: team.id, user_id: member.id, role: 'member' });
  const project = await insertAs<{ id: string }>(owner, 'projects', {
    name: 'Team Song',
    team_id: team.id,
    duration: 60000,
    tracks: [],
    settings: {},
  });

  const { first, second } = await twoWindows(browser, owner, member, project.id);
  await addTrackAndSave(first);

  await addAudioTrack(second);
  await addAudioTrack(second);
  await saveButton(second).click();
  await expect(second.getByText('Someone else saved this project')).toBeVisible();
  await expect(second.getByRole('button', { name: 'Reload' })).toBeVisible();
  await expect(unsavedMark(second)).toBeVisible();
  await second.screenshot({ path: 'test-results/persistence-conflict.png' });

  const row = await storedRow(project.id);
  expect(row?.version).toBe(2);
  expect(row?.tracks).toHaveLength(1);

  await second.getByRole('button', { name: 'Reload' }).click();
  await expect(second.getByText('Loaded project: Team Song')).toBeVisible();
  await expect(trackNames(second)).toHaveCount(1);
  await first.context().close();
  await second.context().close();
});

test("a sole owner's second window never silently overwrites the first's save: keep mine replaces it", async ({
  browser,
}) => {
  const me = await signedUpAccount('sole-owner');
  const project = await insertAs<{ id: string }>(me, 'projects', { name: 'Solo Song', tracks: [], settings: {} });
  const { first, second } = await twoWindows(browser, me, me, project.id);
  await addTrackAndSave(first);

  await addAudioTrack(second);
  await addAudioTrack(second);
  await saveButton(second).click();
  await expect(second.getByText('A newer version of this project was saved elsewhere')).toBeVisible();
  expect(await storedRow(project.id)).toMatchObject({ version: 2, tracks: [expect.anything()] });

  await second.getByRole('button', { name: 'Keep mine' }).click();
  await expect(second.getByText('Project saved!')).toBeVisible();
  await expect(unsavedMark(second)).toBeHidden();
  const row = await storedRow(project.id);
  expect(row?.version).toBe(3);
  expect(row?.tracks).toHaveLength(2);
  await first.context().close();
  await second.context().close();
});

test('coming back to the studio takes in work saved elsewhere, and the next save builds on it', async ({ browser }) => {
  const me = await signedUpAccount('refresh');
  const project = await insertAs<{ id: string }>(me, 'projects', { name: 'Return Song', tracks: [], settings: {} });
  const { first, second } = await twoWindows(browser, me, me, project.id);
  await addTrackAndSave(first);

  // The second window is shown again (the page's own visibility report).
  await second.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
  await expect(trackNames(second)).toHaveCount(1);
  await expect(unsavedMark(second)).toBeHidden();

  await addTrackAndSave(second);
  const row = await storedRow(project.id);
  expect(row).toMatchObject({ version: 3, tracks: [expect.anything(), expect.anything()] });
  await first.context().close();
  await second.context().close();
});

test('save, undo, save (by Ctrl+S): the second save is no conflict', async ({ page }) => {
  const me = await signedUpAccount('undo-save');
  const project = await insertAs<{ id: string }>(me, 'projects', { name: 'Undo Song', tracks: [], settings: {} });
  await signInThroughPage(page, me.email);
  await openStudio(page, project.id);

  await addTrackAndSave(page);
  await page.keyboard.press('Control+z');
  await expect(page.getByText('Undone: Add audio track')).toBeVisible();
  await expect(trackNames(page)).toHaveCount(0);
  await page.keyboard.press('Control+s');
  await expect(page.getByText('Project saved!')).toHaveCount(2);
  await expect(page.getByText('Someone else saved this project')).toBeHidden();

  const row = await storedRow(project.id);
  expect(row).toEqual({ version: 3, tracks: [] });
});

test('an edit made while a slow save is in flight stays unsaved', async ({ page }) => {
  const me = await signedUpAccount('slow-save');
  const project = await insertAs<{ id: string }>(me, 'projects', { name: 'Slow Song', tracks: [], settings: {} });
  await signInThroughPage(page, me.email);
  await openStudio(page, project.id);

  let release!: () => void;
  const held = new Promise<void>((resolve) => (release = resolve));
  let patched!: () => void;
  const patching = new Promise<void>((resolve) => (patched = resolve));
  await page.route('**/rest/v1/projects?*', async (route) => {
    if (route.request().method() !== 'PATCH') return route.fallback();
    patched();
    await held;
    await route.fallback();
  });

  await addAudioTrack(page);
  await saveButton(page).click();
  await patching;
  await expect(page.getByRole('button', { name: 'Saving…' })).toBeDisabled();
  await addAudioTrack(page);
  release();
  await expect(page.getByText('Project saved!')).toBeVisible();
  await expect(unsavedMark(page)).toBeVisible();
  await expect(trackNames(page)).toHaveCount(2);

  const [row] = (await serviceSelect('projects', `id=eq.${project.id}&select=tracks`)) as { tracks: unknown[] }[];
  expect(row?.tracks).toHaveLength(1);
});

test('losing the network is announced with an "Offline" badge until it returns', async ({ page }) => {
  const me = await signedUpAccount('offline');
  await signInThroughPage(page, me.email);
  await openStudio(page);
  const badge = page.getByRole('status').getByText('Offline', { exact: true });
  await expect(badge).toBeHidden();
  await page.context().setOffline(true);
  await expect(page.getByText('You are offline. Changes will be saved locally.')).toBeVisible();
  await expect(badge).toBeVisible();
  await addAudioTrack(page);
  await page.context().setOffline(false);
  await expect(page.getByText('Back online! Syncing changes...')).toBeVisible();
  await expect(badge).toBeHidden();
  await expect(trackNames(page)).toHaveCount(1);
});
