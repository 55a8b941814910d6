import { expect, test } from '@playwright/test';
import { appUrl } from './app';
import { createAccount, freshEmail, signInThroughPage } from './accounts';

// Screenshots taken here are artefacts for people to look at, written to web/test-results/ (git-ignored);
// none is compared against a stored image.

test('the studio route edits a project and undoes by key inside the signed-in frame', async ({ page }) => {
  const email = freshEmail('studio');
  await createAccount(email);
  await signInThroughPage(page, email);
  await page.goto(appUrl('/studio?view=arrangement'));
  await expect(page.getByRole('navigation', { name: 'Main' })).toBeVisible();

  await page.getByRole('button', { name: '+ Add track' }).click();
  await page.getByRole('menuitem', { name: 'Drum Glue Bus' }).click();
  await page.getByRole('button', { name: '+ Add track' }).click();
  await page.getByRole('menuitem', { name: 'Audio track' }).click();
  await page.getByRole('button', { name: 'Add clip' }).click();
  await expect(page.getByText('New Clip · 0s–8s')).toBeVisible();
  await page.screenshot({ path: 'test-results/studio-frame.png' });

  await page.keyboard.press('Control+z');
  await expect(page.getByText('Undone: Add clip')).toBeVisible();
  await expect(page.getByText('New Clip · 0s–8s')).toBeHidden();
  await page.keyboard.press('Control+Shift+z');
  await expect(page.getByText('Redone: Add clip')).toBeVisible();

  await page.getByRole('tab', { name: 'Mixer' }).click();
  await expect(page).toHaveURL(/[?&]view=mixer/);
});

test('leaving the studio by a sidebar link or Back asks first while changes are unsaved', async ({ page }) => {
  const email = freshEmail('leave');
  await createAccount(email);
  await signInThroughPage(page, email);
  const sidebar = page.getByRole('navigation', { name: 'Main' });
  await sidebar.getByRole('link', { name: 'Studio' }).click();
  await expect(page).toHaveURL(appUrl('/studio'));

  await page.getByRole('button', { name: '+ Add track' }).click();
  await page.getByRole('menuitem', { name: 'Audio track' }).click();
  const question = page.getByRole('dialog', { name: 'Leave the studio?' });

  await sidebar.getByRole('link', { name: 'Settings' }).click();
  await expect(question).toBeVisible();
  await question.getByRole('button', { name: 'Stay' }).click();
  await expect(question).toBeHidden();
  await expect(page).toHaveURL(appUrl('/studio'));
  await expect(page.getByRole('listitem', { name: 'Track 1', exact: true })).toBeVisible();

  await page.goBack();
  await expect(question).toBeVisible();
  await question.getByRole('button', { name: 'Leave' }).click();
  await expect(page).toHaveURL(appUrl('/dashboard'));
  await expect(question).toBeHidden();
});
