import { expect, test } from '@playwright/test';
import { appUrl } from './app';
import { createAccount, freshEmail, logInThroughPage, signInThroughPage } from './accounts';

// Screenshots taken here are artefacts for people to look at, written to web/test-results/ (git-ignored);
// none is compared against a stored image.

test('Ctrl+K opens the palette, runs a command and lists it under Recent', async ({ page }) => {
  const email = freshEmail('palette');
  await createAccount(email);
  await signInThroughPage(page, email);

  await page.keyboard.press('Control+k');
  const search = page.getByPlaceholder('Search actions, settings, navigation...');
  await expect(search).toBeFocused();
  await search.fill('disc');
  await page.screenshot({ path: 'test-results/command-palette.png' });
  await page.keyboard.press('Enter');
  await expect(page).toHaveURL(appUrl('/discover'));
  await expect(search).toBeHidden();

  await page.getByRole('button', { name: /^Search/ }).click();
  await expect(search).toHaveValue('');
  const recent = page.locator('[cmdk-group]').filter({ has: page.getByText('Recent', { exact: true }) });
  await expect(recent.getByRole('option')).toHaveText(['Discover']);
  await search.fill('zzzz');
  await expect(page.getByText('No results found.')).toBeVisible();
  await page.keyboard.press('Control+k');
  await expect(search).toBeHidden();
  expect(await page.evaluate(() => localStorage.getItem('qv_recent_commands'))).toBe('["nav-discover"]');
});

test('two tabs share the theme and the collapsed navigation', async ({ context }) => {
  const email = freshEmail('tabs');
  await createAccount(email);
  const first = await context.newPage();
  await first.goto(appUrl('/auth'));
  await logInThroughPage(first, email);
  await expect(first).toHaveURL(appUrl('/dashboard'));
  const second = await context.newPage();
  await second.goto(appUrl('/sounds'));
  await expect(second.getByRole('heading', { name: 'My Sounds' })).toBeVisible();
  await expect(second.locator('html')).toHaveClass(/\bdark\b/);

  await first.getByRole('button', { name: 'Toggle theme' }).click();
  await first.getByRole('menuitemradio', { name: 'Light' }).click();
  await expect(first.locator('html')).toHaveClass(/\blight\b/);
  await expect(second.locator('html')).toHaveClass(/\blight\b/);
  await expect(second.locator('html')).not.toHaveClass(/\bdark\b/);
  await second.screenshot({ path: 'test-results/second-tab-light.png' });

  await first.getByRole('button', { name: 'Collapse navigation' }).click();
  await expect(second.getByRole('button', { name: 'Expand navigation' })).toBeVisible();
});

test('an unknown address shows the not-found page', async ({ page }) => {
  await page.goto(appUrl('/no/such/page'));
  await expect(page.getByRole('heading', { name: 'Page not found.' })).toBeVisible();
  await expect(page).toHaveTitle('Page Not Found');
  await expect(page.getByRole('link', { name: 'Back to home' })).toHaveAttribute('href', '/');
});

test('focus mode hides the frame and ends when another page opens', async ({ page }) => {
  const email = freshEmail('focus');
  await createAccount(email);
  await signInThroughPage(page, email);
  await expect(page.getByRole('navigation', { name: 'Main' })).toBeVisible();
  await page.keyboard.press('Control+Shift+F');
  await expect(page.getByRole('button', { name: 'Exit focus' })).toBeVisible();
  await expect(page.getByRole('navigation', { name: 'Main' })).toBeHidden();
  await page.getByRole('button', { name: 'Exit focus' }).focus();
  await page.keyboard.press('g');
  await page.keyboard.press(',');
  await expect(page).toHaveURL(appUrl('/settings'));
  await expect(page.getByRole('navigation', { name: 'Main' })).toBeVisible();
  expect(await page.evaluate(() => localStorage.getItem('studio-focus-mode'))).toBe('0');
});

test('Ctrl+Shift+P switches to a recent project', async ({ page }) => {
  const email = freshEmail('switcher');
  await createAccount(email);
  await signInThroughPage(page, email);
  await page.evaluate(() =>
    localStorage.setItem(
      'qv_recent_projects',
      JSON.stringify([
        { id: 'p/1 ü', name: 'Night Drive', updatedAt: '2026-12-01T10:00:00Z' },
        { id: 'studio-project-unsaved', name: 'Never listed' },
        { id: 'p2', name: '' },
      ]),
    ),
  );
  await page.keyboard.press('Control+Shift+P');
  const switcher = page.getByRole('dialog', { name: 'Switch to project…' });
  await expect(switcher.getByRole('option')).toHaveText([/Night Drive/, 'All projects', 'New project']);
  await page.screenshot({ path: 'test-results/project-switcher.png' });
  await switcher.getByRole('option', { name: /Night Drive/ }).click();
  await expect(page).toHaveURL(appUrl(`/studio?project=${encodeURIComponent('p/1 ü')}`));
});
