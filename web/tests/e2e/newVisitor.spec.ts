import { expect, test, type Locator } from '@playwright/test';
import { appUrl } from './app';
import { freshEmail, PASSWORD } from './accounts';

/**
 * A new visitor reaches an empty, signed-in studio by following only what the pages offer, in a
 * handful of clicks and typed fields; each one is counted, so a longer path fails the test.
 */
test('a new visitor goes from the home page to an empty studio in a few steps', async ({ page }) => {
  let interactions = 0;
  const click = async (target: Locator) => {
    interactions += 1;
    await target.click();
  };
  const type = async (target: Locator, text: string) => {
    interactions += 1;
    await target.fill(text);
  };

  await page.setViewportSize({ width: 1440, height: 900 });
  await page.goto(appUrl('/'));
  await click(page.getByRole('main').getByRole('link', { name: 'Create your free account' }));
  await expect(page.getByRole('heading', { name: 'Create your account' })).toBeVisible();

  await type(page.getByLabel('Email'), freshEmail('visitor'));
  await type(page.getByLabel('Password', { exact: true }), PASSWORD);
  await type(page.getByLabel('Confirm password'), PASSWORD);
  await click(page.getByRole('button', { name: 'Create account' }));

  await expect(page).toHaveURL(appUrl('/dashboard'));
  const guide = page.getByRole('complementary', { name: 'Getting started' });
  await expect(guide.getByRole('heading', { name: 'Generate' })).toBeVisible();
  await page.screenshot({ path: 'test-results/screens/new-visitor-dashboard.png' });

  await click(page.getByRole('navigation', { name: 'Main' }).getByRole('link', { name: /^Studio/ }));
  await expect(page).toHaveURL(appUrl('/studio'));
  await expect(page.getByRole('heading', { name: 'Start your song' })).toBeVisible();
  for (const offer of ['Add a track', 'Import audio', 'Generate a song']) {
    await expect(page.getByRole('main').getByRole('button', { name: offer }).last()).toBeVisible();
  }
  await page.screenshot({ path: 'test-results/screens/new-visitor-studio.png' });
  expect(interactions).toBeLessThanOrEqual(6);

  // The guide walks through its four steps and, once finished, stays closed for this account.
  for (const step of ['Arrange', 'Mix', 'Export']) {
    await guide.getByRole('button', { name: 'Next' }).click();
    await expect(guide.getByRole('heading', { name: step })).toBeVisible();
  }
  await page.screenshot({ path: 'test-results/screens/first-run-guide-last-step.png' });
  await guide.getByRole('button', { name: 'Finish' }).click();
  await expect(guide).toBeHidden();
  await page.reload();
  await expect(page.getByRole('heading', { name: 'Start your song' })).toBeVisible();
  await expect(guide).toBeHidden();
});
