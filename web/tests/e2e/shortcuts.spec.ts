import { expect, test } from '@playwright/test';
import { appUrl } from './app';
import { createAccount, freshEmail, logInThroughPage, serviceSelect, signInThroughPage } from './accounts';

// Screenshots taken here are artefacts for people to look at, written to web/test-results/ (git-ignored);
// none is compared against a stored image.

test('a reassigned shortcut survives a reload, reaches the backend row and stays with its user', async ({ page }) => {
  const email = freshEmail('keys');
  const userId = await createAccount(email);
  const other = freshEmail('keys-other');
  await createAccount(other);
  await signInThroughPage(page, email);

  // The default sequence works before the change.
  await page.keyboard.press('g');
  await page.keyboard.press('d');
  await expect(page).toHaveURL(appUrl('/discover'));

  await page.goto(appUrl('/settings'));
  const row = page.getByRole('listitem', { name: 'Go to Discover' });
  await row.getByRole('button', { name: 'Change Go to Discover' }).click();
  await expect(row.getByText('Press the keys you want to assign. Press Escape to cancel.')).toBeVisible();
  await page.keyboard.press('Control+Shift+S');
  await expect(row.getByText('⌃⇧S')).toBeVisible();
  await page.screenshot({ path: 'test-results/shortcut-editor.png' });
  await row.getByRole('button', { name: 'Save' }).click();
  await expect(page.getByText('Shortcut updated')).toBeVisible();

  await expect
    .poll(async () => {
      const rows = (await serviceSelect('keyboard_shortcuts', `user_id=eq.${userId}&select=shortcuts`)) as {
        shortcuts: { id: string; keys: string[] }[];
      }[];
      return rows[0]?.shortcuts.find((entry) => entry.id === 'nav.discover')?.keys;
    })
    .toEqual(['ctrl+shift+s']);

  await page.reload();
  await expect(page.getByRole('listitem', { name: 'Go to Discover' }).getByText('⌃⇧S')).toBeVisible();
  await page.keyboard.press('g');
  await page.keyboard.press('d');
  await expect(page).toHaveURL(appUrl('/settings'));
  await page.keyboard.press('Control+Shift+S');
  await expect(page).toHaveURL(appUrl('/discover'));

  // Another user on the same browser starts from the defaults and never receives these keys.
  await page.getByRole('button', { name: 'Sign out' }).click();
  await expect(page).toHaveURL(appUrl('/auth'));
  await logInThroughPage(page, other);
  // Back where the sign-out happened.
  await expect(page).toHaveURL(appUrl('/discover'));
  await page.goto(appUrl('/settings'));
  await expect(page.getByRole('listitem', { name: 'Go to Discover' })).toBeVisible();
  await expect(page.getByRole('listitem', { name: 'Go to Discover' }).getByText('⌃⇧S')).toHaveCount(0);
  await page.keyboard.press('g');
  await page.keyboard.press('d');
  await expect(page).toHaveURL(appUrl('/discover'));
});

test('the help dialog opens with "?" and searches the shortcuts', async ({ page }) => {
  await signInThroughPage(
    page,
    await (async () => {
      const email = freshEmail('help');
      await createAccount(email);
      return email;
    })(),
  );
  await page.keyboard.press('Shift+?');
  const dialog = page.getByRole('dialog', { name: 'Keyboard Shortcuts' });
  await expect(dialog).toBeVisible();
  await expect(dialog.getByRole('tab', { name: /^Current Context \(\d+\)$/ })).toHaveAttribute('data-state', 'active');
  await dialog.getByPlaceholder('Search shortcuts...').fill('sidebar');
  await expect(dialog.getByText('Toggle Sidebar')).toBeVisible();
  await page.screenshot({ path: 'test-results/shortcuts-help.png' });
  await dialog.getByPlaceholder('Search shortcuts...').fill('nothing like this');
  await expect(dialog.getByText('No shortcuts found')).toBeVisible();
  await dialog.getByRole('tab', { name: 'Most Used' }).click();
  await page.keyboard.press('Escape');
  await expect(dialog).toBeHidden();
});
