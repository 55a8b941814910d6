import { expect, test } from '@playwright/test';
import { appUrl } from './app';
import { serviceSelect, signInThroughPage, signedUpAccount } from './accounts';

// Screenshots go to web/test-results/dashboard/ for people to look at; none is compared.

test('the dashboard creates from a template into the studio, duplicates with tracks and deletes after asking', async ({
  page,
}) => {
  const account = await signedUpAccount('dash');
  await page.addInitScript((key) => localStorage.setItem(key, 'done'), `qv_first_run_v1:${account.id}`);
  await page.setViewportSize({ width: 1440, height: 900 });
  await signInThroughPage(page, account.email);
  await expect(page.getByRole('heading', { name: 'Your studio awaits' })).toBeVisible();
  await expect(page.getByRole('heading', { name: 'Get started in 3 steps' })).toBeVisible();
  await page.screenshot({ path: 'test-results/dashboard/dashboard-empty-1440x900.png' });

  await page.getByRole('button', { name: 'Create your first project' }).click();
  const dialog = page.getByRole('dialog', { name: 'Create New Project' });
  await dialog.getByRole('button', { name: /^Hip Hop Beat/ }).click();
  await expect(dialog.getByLabel('Project Name *')).toHaveValue('Hip Hop Beat');
  await dialog.getByLabel('BPM').fill('abc');
  await expect(dialog.getByLabel('BPM')).toHaveValue('120');
  await dialog.getByLabel('BPM').fill('500');
  await dialog.getByLabel('Duration (seconds)').click();
  await expect(dialog.getByLabel('BPM')).toHaveValue('300');
  await dialog.getByLabel('BPM').fill('90');
  await dialog.getByLabel('Project Name *').fill('Night\u0007 Shift');
  await dialog.getByRole('button', { name: 'Create Project' }).click();

  await expect(page).toHaveURL(/\/studio\?project=/);
  const tracks = page.getByRole('list', { name: 'Tracks' });
  for (const name of ['Drums', '808', 'Sample', 'Vocals'])
    await expect(tracks.getByRole('listitem', { name })).toBeVisible();
  const [row] = (await serviceSelect('projects', `user_id=eq.${account.id}&select=name,bpm,duration,tags`)) as Record<
    string,
    unknown
  >[];
  expect(row).toEqual({ name: 'Night Shift', bpm: 90, duration: 45_000, tags: ['hip-hop', 'rap', 'beats'] });

  await page.goto(appUrl('/dashboard'));
  const projects = page.getByRole('list', { name: 'Projects' });
  await page.getByRole('button', { name: 'More for Night Shift' }).click();
  await page.getByRole('menuitem', { name: 'Duplicate' }).click();
  await expect(page.locator('[data-sonner-toast]', { hasText: 'Project duplicated!' })).toBeVisible();
  await expect(projects.getByRole('listitem', { name: 'Night Shift (Copy)' })).toBeVisible();
  const stored = (await serviceSelect('projects', `user_id=eq.${account.id}&select=name,tracks&order=name`)) as {
    name: string;
    tracks: { name: string }[];
  }[];
  expect(stored.map((p) => [p.name, p.tracks.map((t) => t.name)])).toEqual([
    ['Night Shift', ['Drums', '808', 'Sample', 'Vocals']],
    ['Night Shift (Copy)', ['Drums', '808', 'Sample', 'Vocals']],
  ]);
  await expect(page.getByTestId('counter-Total Tracks')).toHaveText('8');
  await expect(page.getByTestId('counter-Total Duration')).toHaveText('1m');
  await page.screenshot({ path: 'test-results/dashboard/dashboard-filled-1440x900.png' });

  await page.getByRole('button', { name: 'More for Night Shift (Copy)' }).click();
  await page.getByRole('menuitem', { name: 'Delete' }).click();
  const confirm = page.getByRole('dialog', { name: 'Delete Project' });
  await expect(confirm).toContainText(
    'Are you sure you want to delete "Night Shift (Copy)"? This action cannot be undone.',
  );
  await confirm.getByRole('button', { name: 'Delete' }).click();
  await expect(projects.getByRole('listitem', { name: 'Night Shift (Copy)' })).toHaveCount(0);
  expect(await serviceSelect('projects', `user_id=eq.${account.id}&select=name`)).toEqual([{ name: 'Night Shift' }]);
});
