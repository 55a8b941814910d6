import { expect, test, type Page } from '@playwright/test';
import { appUrl } from './app';
import { createAccount, freshEmail, runBackend, serviceSelect, signInThroughPage } from './accounts';

// Screenshots taken here are artefacts for people to look at, written to web/test-results/ (git-ignored).

interface Script {
  completeAfterMs?: number;
  replyAfterMs?: number;
  reply?: 'never';
  failStatus?: number;
  failMessage?: string;
  generatorError?: string;
}

/** The local backend's scripted behaviour for the next generation request, and what it received. */
async function scripts(method: 'POST' | 'GET' | 'DELETE', script?: Script) {
  const { url, serviceKey } = runBackend();
  const response = await fetch(`${url}/testing/v1/generations`, {
    method,
    headers: { apikey: serviceKey, Authorization: `Bearer ${serviceKey}`, 'Content-Type': 'application/json' },
    body: script ? JSON.stringify(script) : undefined,
  });
  if (!response.ok) throw new Error(`test controls: ${response.status} ${await response.text()}`);
  return method === 'GET' ? ((await response.json()) as { received: { requestId: string }[] }) : null;
}

async function openGeneratePage(page: Page, prefix: string): Promise<string> {
  const email = freshEmail(prefix);
  const userId = await createAccount(email);
  await page.setViewportSize({ width: 1440, height: 900 });
  await page.addInitScript((key) => localStorage.setItem(key, 'done'), `qv_first_run_v1:${userId}`);
  await signInThroughPage(page, email);
  await page.goto(appUrl('/generate'));
  await expect(page.getByRole('heading', { level: 1, name: 'Generate' })).toBeVisible();
  return userId;
}

const pendingEntries = (page: Page) =>
  page.evaluate(() => JSON.parse(localStorage.getItem('quorvale_pending_generations_v1') ?? '[]') as unknown[]);

test.beforeEach(async () => {
  await scripts('DELETE');
});

test('a prompt becomes a song that plays here, is saved to the library and opens in the studio', async ({ page }) => {
  const userId = await openGeneratePage(page, 'generate');
  await page.screenshot({ path: 'test-results/generate-empty.png' });

  await scripts('POST', { replyAfterMs: 1500 });
  await page.getByLabel('Prompt', { exact: true }).fill('Warm lo-fi beat with dusty drums and a mellow Rhodes');
  await page.getByLabel('Duration (s)').fill('8');
  await page.getByRole('button', { name: 'Generate song' }).click();
  await expect(page.getByRole('progressbar', { name: 'Generating song' })).toBeVisible();
  await page.getByRole('progressbar', { name: 'Generating song' }).scrollIntoViewIfNeeded();
  await page.screenshot({ path: 'test-results/generate-generating.png' });

  await expect(page.getByText('Track generated')).toBeVisible({ timeout: 30_000 });
  const position = page.getByRole('slider', { name: /^Position in / });
  await expect(position).toHaveAttribute('data-loaded', 'true');
  await expect(page.getByRole('button', { name: /^Pause / })).toBeVisible();
  await expect.poll(async () => Number(await position.getAttribute('aria-valuenow'))).toBeGreaterThan(0.5);
  await position.scrollIntoViewIfNeeded();
  await page.screenshot({ path: 'test-results/generate-playing.png' });

  await page.getByRole('button', { name: 'Save to library' }).click();
  await expect(page.getByText('Saved privately to your library')).toBeVisible();
  const [sound] = (await serviceSelect('sounds', `created_by=eq.${userId}&select=file_url,is_public`)) as {
    file_url: string;
    is_public: boolean;
  }[];
  expect(sound?.file_url).toMatch(/\/storage\/v1\/object\/public\/audio\/[^?]+$/);
  expect(sound?.is_public).toBe(false);

  await page.getByRole('button', { name: 'Open in studio' }).click();
  await expect(page).toHaveURL(appUrl('/studio'));
  const name = 'Warm lo-fi beat with dusty drums and a m…';
  await expect(page.getByText(`Added "${name}" to project`)).toBeVisible({ timeout: 20_000 });
  await expect(page.getByRole('listitem', { name, exact: true }).and(page.locator('[data-track-id]'))).toHaveCount(1);
  await expect(
    page.getByRole('listitem', { name: `Clip ${name}`, exact: true }).and(page.locator('[data-clip-id]')),
  ).toContainText('0s–8s');
});

test('a time-out whose row completes later is recovered, with one request at the backend', async ({ page }) => {
  await page.clock.install();
  await openGeneratePage(page, 'timeout');
  await scripts('POST', { reply: 'never', completeAfterMs: 2000 });
  await page.getByLabel('Prompt', { exact: true }).fill('Thunder rolling over hills');
  await page.getByRole('radio', { name: 'Sound effects' }).click();
  await page.getByLabel('Duration (s)').fill('3');
  await page.getByRole('button', { name: 'Generate sound effect' }).click();
  await expect.poll(async () => (await scripts('GET'))?.received.length).toBe(1);

  // The page's 300-second limit passes; recovery then asks for the row every 5 seconds.
  await page.clock.fastForward('05:01');
  await expect
    .poll(
      async () => {
        await page.clock.fastForward(5_000);
        return page.getByText('Recovered', { exact: true }).isVisible();
      },
      { timeout: 30_000 },
    )
    .toBe(true);
  await expect(page.getByText('Track generated')).toBeVisible();
  expect((await scripts('GET'))?.received).toHaveLength(1);
  expect(await pendingEntries(page)).toEqual([]);
});

test('a generation still running when the page reloads is found on the next opening', async ({ page }) => {
  await openGeneratePage(page, 'reload');
  await scripts('POST', { reply: 'never', completeAfterMs: 1500 });
  await page.getByLabel('Prompt', { exact: true }).fill('Rain on a tin roof');
  await page.getByRole('radio', { name: 'Sound effects' }).click();
  await page.getByLabel('Duration (s)').fill('2');
  await page.getByRole('button', { name: 'Generate sound effect' }).click();
  await expect.poll(async () => (await scripts('GET'))?.received.length).toBe(1);
  expect(await pendingEntries(page)).toHaveLength(1);

  await page.reload();
  await expect(page.getByText('Your interrupted generation is ready')).toBeVisible({ timeout: 20_000 });
  await expect(page.getByText('Recovered', { exact: true })).toBeVisible();
  await expect(page.getByRole('slider', { name: /^Position in / })).toHaveAttribute('data-loaded', 'true');
  expect(await pendingEntries(page)).toEqual([]);
  expect((await scripts('GET'))?.received).toHaveLength(1);
});

test('a 402 shows its notice at once; a generator failure shows its error; neither leaves anything pending', async ({
  page,
}) => {
  await openGeneratePage(page, 'refused');
  const prompt = page.getByLabel('Prompt', { exact: true });
  await prompt.fill('Epic orchestral trailer');

  await scripts('POST', { failStatus: 402, failMessage: 'credits depleted' });
  await page.getByRole('button', { name: 'Generate song' }).click();
  await expect(page.getByText('Service quota exceeded').first()).toBeVisible();
  await expect(page.getByText('AI generation temporarily unavailable.').first()).toBeVisible();
  expect(await pendingEntries(page)).toEqual([]);

  await scripts('POST', { generatorError: 'The arranger ran out of sections' });
  await page.getByRole('button', { name: 'Generate song' }).click();
  const failure = page.getByRole('alert').filter({ hasText: 'The arranger ran out of sections' });
  await expect(failure).toBeVisible();
  await failure.scrollIntoViewIfNeeded();
  await page.screenshot({ path: 'test-results/generate-failed.png' });
  expect(await pendingEntries(page)).toEqual([]);
  expect((await scripts('GET'))?.received).toHaveLength(2);

  // Bad input never reaches the backend.
  await prompt.fill('   ');
  await page.getByRole('button', { name: 'Generate song' }).click();
  await expect(page.getByText('Please enter a prompt')).toBeVisible();
  await prompt.fill('drop\u0007here');
  await page.getByRole('button', { name: 'Generate song' }).click();
  await expect(page.getByText(/Prompts cannot contain control characters/)).toBeVisible();
  await page.getByLabel('Duration (s)').fill('400');
  await page.getByLabel('Duration (s)').blur();
  await expect(page.getByLabel('Duration (s)')).toHaveValue('300');
  expect((await scripts('GET'))?.received).toHaveLength(2);
});

test('an AI musician created on its page plays along on the Generate page while active', async ({ page }) => {
  await openGeneratePage(page, 'musician');
  await page.goto(appUrl('/ai-musicians'));
  await expect(page.getByText('No AI musicians yet')).toBeVisible();
  await page.getByLabel('Name').fill('Mara');
  await page.getByLabel('Style').fill('tight funk pocket');
  await page.getByRole('button', { name: 'Create' }).click();
  await expect(page.getByText('Created AI musician: Mara')).toBeVisible();
  const card = page.getByRole('listitem', { name: 'Mara' });
  await expect(card.getByText('Producer')).toBeVisible();
  await page.screenshot({ path: 'test-results/ai-musicians.png' });

  await page.getByRole('link', { name: 'Generate' }).first().click();
  await page.getByRole('combobox', { name: 'Collaborator' }).click();
  await expect(page.getByRole('option', { name: 'Mara · Producer' })).toBeVisible();
  await page.keyboard.press('Escape');

  await page.goto(appUrl('/ai-musicians'));
  await card.getByRole('switch', { name: 'Active' }).click();
  await expect(card.getByRole('switch', { name: 'Active' })).not.toBeChecked();
  await page.goto(appUrl('/generate'));
  await expect(page.getByRole('combobox', { name: 'Collaborator' })).toHaveText('No active AI musicians');
});
