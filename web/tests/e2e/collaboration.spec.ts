import { expect, test, type Browser, type Page } from '@playwright/test';
import { appUrl } from './app';
import { freshEmail, restAs, serviceSelect, signedUpAccount, signInThroughPage, type Account } from './accounts';

// Screenshots taken here are artefacts for people to look at, written to web/test-results/ (git-ignored);
// none is compared against a stored image.

const TRACK = {
  id: 'track-drums',
  name: 'Drums',
  type: 'audio',
  color: '#06B6D4',
  volume: 0.8,
  pan: 0,
  muted: false,
  solo: false,
  armed: false,
  effects: [],
  clips: [],
  automationLanes: [],
};

/** A saved project of `owner` with two tracks. */
async function sharedProject(owner: Account): Promise<string> {
  const rows = (await restAs(owner, '/rest/v1/projects', {
    method: 'POST',
    body: JSON.stringify({
      user_id: owner.id,
      name: 'Band Session',
      tracks: [TRACK, { ...TRACK, id: 'track-bass', name: 'Bass', color: '#8B5CF6' }],
    }),
  })) as { id: string }[];
  const id = rows[0]?.id;
  if (!id) throw new Error('the project was not created');
  return id;
}

async function invite(owner: Account, projectId: string, who: Account, role: 'editor' | 'viewer'): Promise<void> {
  await restAs(owner, '/rest/v1/rpc/invite_project_collaborator', {
    method: 'POST',
    body: JSON.stringify({ _project_id: projectId, _email: who.email, _role: role }),
  });
}

/** A browser context of its own (its own storage, so its own session) with the project open. */
async function openAs(browser: Browser, who: Account, projectId: string): Promise<Page> {
  const context = await browser.newContext();
  await context.grantPermissions(['clipboard-read', 'clipboard-write']);
  const page = await context.newPage();
  await signInThroughPage(page, who.email);
  await page.goto(appUrl(`/studio?project=${projectId}&view=arrangement`));
  await expect(page.getByRole('heading', { name: 'Band Session' })).toBeVisible();
  return page;
}

const muteButton = (page: Page, track: string) => page.getByRole('button', { name: `Mute ${track}`, exact: true });
const localName = (who: Account) => who.email.split('@')[0] ?? '';

test('two people in a project see each other, and an editor’s track change reaches the other', async ({ browser }) => {
  const owner = await signedUpAccount('collab-owner');
  const editor = await signedUpAccount('collab-editor');
  const projectId = await sharedProject(owner);
  await invite(owner, projectId, editor, 'editor');

  const ownerPage = await openAs(browser, owner, projectId);
  await expect(ownerPage.getByRole('button', { name: '1 in session' })).toBeVisible();
  const editorPage = await openAs(browser, editor, projectId);

  for (const [page, other] of [
    [ownerPage, editor],
    [editorPage, owner],
  ] as const) {
    await expect(page.getByRole('button', { name: '2 in session' })).toBeVisible();
    await page.getByRole('button', { name: '2 in session' }).click();
    const people = page.getByRole('list', { name: 'People in this project' });
    await expect(page.getByText('Collaborators (1)')).toBeVisible();
    await expect(people.getByRole('listitem', { name: localName(other) })).toContainText('Online');
    await page.keyboard.press('Escape');
  }
  await expect(ownerPage.getByText(`${localName(editor)} joined the session`)).toBeVisible();

  // Selecting a track marks the editor as working on it; muting it reaches the owner as a labelled step.
  await editorPage.getByRole('listitem', { name: 'Drums', exact: true }).click();
  await muteButton(editorPage, 'Drums').click();
  await expect(muteButton(ownerPage, 'Drums')).toHaveAttribute('aria-pressed', 'true');
  await expect(muteButton(ownerPage, 'Bass')).toHaveAttribute('aria-pressed', 'false');
  await expect(ownerPage.getByRole('button', { name: 'Undo Collaborator: track update' })).toBeVisible();
  await ownerPage.getByRole('button', { name: '2 in session' }).click();
  await expect(
    ownerPage.getByRole('list', { name: 'People in this project' }).getByRole('listitem', { name: localName(editor) }),
  ).toContainText('Editing');
  await ownerPage.screenshot({ path: 'test-results/collaboration-presence.png' });
  await ownerPage.keyboard.press('Escape');

  // The owner's change travels back; the applied remote change was not echoed.
  await muteButton(ownerPage, 'Bass').click();
  await expect(muteButton(editorPage, 'Bass')).toHaveAttribute('aria-pressed', 'true');
  await expect(muteButton(editorPage, 'Drums')).toHaveAttribute('aria-pressed', 'true');

  await editorPage.context().close();
  await expect(ownerPage.getByText(`${localName(editor)} left the session`)).toBeVisible();
  await expect(ownerPage.getByRole('button', { name: '1 in session' })).toBeVisible();
  await ownerPage.context().close();
});

test('a viewer’s change stays on the viewer’s screen', async ({ browser }) => {
  const owner = await signedUpAccount('collab-owner');
  const editor = await signedUpAccount('collab-editor');
  const viewer = await signedUpAccount('collab-viewer');
  const projectId = await sharedProject(owner);
  await invite(owner, projectId, editor, 'editor');
  await invite(owner, projectId, viewer, 'viewer');

  const ownerPage = await openAs(browser, owner, projectId);
  const viewerPage = await openAs(browser, viewer, projectId);
  const editorPage = await openAs(browser, editor, projectId);
  await expect(ownerPage.getByRole('button', { name: '3 in session' })).toBeVisible();

  await muteButton(viewerPage, 'Drums').click();
  await expect(muteButton(viewerPage, 'Drums')).toHaveAttribute('aria-pressed', 'true');
  // Sent after the viewer's: once it has arrived, the viewer's had every chance to.
  await muteButton(editorPage, 'Bass').click();
  await expect(muteButton(ownerPage, 'Bass')).toHaveAttribute('aria-pressed', 'true');
  await expect(muteButton(ownerPage, 'Drums')).toHaveAttribute('aria-pressed', 'false');
  await expect(muteButton(editorPage, 'Drums')).toHaveAttribute('aria-pressed', 'false');

  for (const page of [ownerPage, viewerPage, editorPage]) await page.context().close();
});

test('the share dialog invites people and hands out the listening link and embed code', async ({ browser }) => {
  const owner = await signedUpAccount('share-owner');
  const colleague = await signedUpAccount('share-colleague');
  const newcomer = freshEmail('share-newcomer');
  const projectId = await sharedProject(owner);
  const [team] = (await restAs(owner, '/rest/v1/teams', {
    method: 'POST',
    body: JSON.stringify({ name: 'Night Shift' }),
  })) as { id: string }[];
  const page = await openAs(browser, owner, projectId);

  await page.getByRole('button', { name: 'Share', exact: true }).click();
  const dialog = page.getByRole('dialog', { name: 'Share "Band Session"' });
  await expect(dialog).toBeVisible();

  // Handing the project to a team and back writes the team, then no team at all.
  const ownedBy = dialog.getByRole('combobox', { name: 'Owned by' });
  await ownedBy.selectOption({ label: 'Night Shift' });
  await expect(page.getByText('Moved to Night Shift')).toBeVisible();
  expect(await serviceSelect('projects', `id=eq.${projectId}&select=team_id`)).toEqual([{ team_id: team?.id }]);
  await ownedBy.selectOption({ label: 'Just me' });
  await expect(page.getByText('Moved back to your personal projects')).toBeVisible();
  expect(await serviceSelect('projects', `id=eq.${projectId}&select=team_id`)).toEqual([{ team_id: null }]);
  const email = dialog.getByRole('textbox', { name: 'Email address' });

  await email.fill(colleague.email.toUpperCase());
  await dialog.getByRole('combobox', { name: 'Role' }).selectOption('viewer');
  await dialog.getByRole('button', { name: 'Invite' }).click();
  await expect(page.getByText(`${colleague.email} can now open this project as Viewer`)).toBeVisible();
  await expect(email).toHaveValue('');
  await expect(dialog.getByRole('listitem', { name: colleague.email })).toBeVisible();

  // The same person again, in other letters, is refused; an address nobody uses yet waits for a sign-up.
  await email.fill(colleague.email.replace(/^./, (c) => c.toUpperCase()));
  await email.press('Enter');
  await expect(page.getByText('This person is already a collaborator')).toBeVisible();
  await email.fill(newcomer);
  await dialog.getByRole('button', { name: 'Invite' }).click();
  await expect(page.getByText(`Invited ${newcomer} — they'll get access when they sign up`)).toBeVisible();
  const newcomerRow = dialog.getByRole('listitem', { name: newcomer });
  await expect(newcomerRow).toContainText('Pending');

  await dialog.getByRole('combobox', { name: `Role of ${colleague.email}` }).selectOption('editor');
  await expect(page.getByText('Role updated')).toBeVisible();
  await dialog.getByRole('button', { name: `Remove ${newcomer}` }).click();
  await expect(page.getByText(`Removed ${newcomer}`)).toBeVisible();
  await expect(newcomerRow).toBeHidden();
  expect(
    await serviceSelect('project_collaborators', `project_id=eq.${projectId}&select=email,role,accepted_at`),
  ).toEqual([{ email: colleague.email, role: 'editor', accepted_at: expect.any(String) }]);
  await page.screenshot({ path: 'test-results/share-people.png' });

  await dialog.getByRole('tab', { name: 'Link' }).click();
  await dialog.getByRole('switch').click();
  await expect(page.getByText('Project is now public')).toBeVisible();
  await expect(dialog.getByText('Anyone with the link can listen to this project.', { exact: false })).toBeVisible();
  const link = appUrl(`/play/${projectId}`);
  await expect(dialog.getByRole('textbox', { name: 'Listening link' })).toHaveValue(link);
  await dialog.getByRole('button', { name: 'Copy listening link' }).click();
  await expect(dialog.getByRole('button', { name: 'Copy listening link' })).toHaveText('Copied!');
  expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(link);
  expect(await serviceSelect('projects', `id=eq.${projectId}&select=is_public`)).toEqual([{ is_public: true }]);
  await page.screenshot({ path: 'test-results/share-link.png' });

  await dialog.getByRole('tab', { name: 'Embed' }).click();
  await dialog.getByRole('spinbutton', { name: 'Player height' }).fill('320');
  await expect(dialog.getByRole('textbox', { name: 'Embed code' })).toHaveValue(
    `<iframe src="${link}?embed=true" width="100%" height="320" frameborder="0" allow="autoplay; encrypted-media" style="border-radius: 8px;"></iframe>`,
  );
  await page.screenshot({ path: 'test-results/share-embed.png' });
  await page.keyboard.press('Escape');

  // The presence bar's invite link opens this project in the studio.
  await page.getByRole('button', { name: '1 in session' }).click();
  await page.getByRole('button', { name: 'Copy invite link' }).click();
  await expect(page.getByText('Invite link copied to clipboard!')).toBeVisible();
  const studioLink = await page.evaluate(() => navigator.clipboard.readText());
  expect(studioLink).toBe(appUrl(`/studio?project=${projectId}`));
  await page.goto(studioLink);
  await expect(page.getByRole('heading', { name: 'Band Session' })).toBeVisible();
  await expect(page.getByRole('button', { name: '1 in session' })).toBeVisible();

  // A new project has no session and nothing to share yet.
  await page.goto(appUrl('/studio'));
  await expect(page.getByRole('heading', { name: 'Untitled Project' })).toBeVisible();
  await page.getByRole('button', { name: 'Share', exact: true }).click();
  await expect(page.getByText('Save the project first to manage collaborators.')).toBeVisible();
  await page.getByRole('tab', { name: 'Link' }).click();
  await expect(page.getByRole('switch', { name: 'Public access' })).toBeDisabled();
  await expect(page.getByRole('button', { name: /in session|Realtime disconnected/ })).toHaveCount(0);
  await page.context().close();
});
