import { mkdtemp, truncate, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { expect, test, type Page } from '@playwright/test';
import { appUrl } from './app';
import { restAs, serviceSelect, signInThroughPage, signedUpAccount, type Account } from './accounts';
import { listObjects, putObject, wavBytes } from './audioFiles';

// Screenshots go to web/test-results/library/ for people to look at; none is compared.

/** Two seconds of audio: long enough to be playing while the queue is handled. */
const TWO_SECONDS = 16_000;

async function publish(owner: Account, title: string, fields: Record<string, unknown> = {}): Promise<string> {
  const url = await putObject('audio', `${owner.id}/${crypto.randomUUID()}.wav`, wavBytes(TWO_SECONDS));
  const [row] = (await restAs(owner, '/rest/v1/sounds', {
    method: 'POST',
    body: JSON.stringify({ title, file_url: url, is_public: true, duration: 2, ...fields }),
  })) as { id: string }[];
  return (row as { id: string }).id;
}

async function signIn(page: Page, account: Account): Promise<void> {
  await page.addInitScript((key) => localStorage.setItem(key, 'done'), `qv_first_run_v1:${account.id}`);
  await signInThroughPage(page, account.email);
}

const soundList = (page: Page) => page.getByRole('list', { name: 'Sounds' });
const card = (page: Page, title: string) => soundList(page).getByRole('listitem', { name: title, exact: true });
const titles = (page: Page) =>
  soundList(page)
    .getByRole('listitem')
    .evaluateAll((items) => items.map((i) => i.getAttribute('aria-label')));

test('Discover lists public sounds only and finds titles holding , ( ) " \' \\ and % literally', async ({ page }) => {
  const maker = await signedUpAccount('maker');
  const other = await signedUpAccount('other');
  const tag = crypto.randomUUID().slice(0, 6);
  const tricky = `${tag} 100% "raw" (it's), \\ fine`;
  for (const title of [tricky, `${tag} 1000 kicks`, `${tag} Snare_roll`, `${tag} Snarexroll`])
    await publish(maker, title);
  await publish(other, `${tag} private 100%`, { is_public: false });

  const listener = await signedUpAccount('listener');
  await signIn(page, listener);
  await page.goto(appUrl('/discover'));
  const search = page.getByRole('searchbox', { name: 'Search sounds' });
  const cases: [string, string[]][] = [
    [tag, [`${tag} Snarexroll`, `${tag} Snare_roll`, `${tag} 1000 kicks`, tricky]],
    [`${tag} 100%`, [tricky]],
    [`"raw" (it's), \\`, [tricky]],
    [`${tag} Snare_`, [`${tag} Snare_roll`]],
    [`${tag} zzz`, []],
  ];
  for (const [text, expected] of cases) {
    await search.fill(text);
    if (expected.length === 0) await expect(page.getByRole('heading', { name: 'No sounds match' })).toBeVisible();
    else await expect.poll(() => titles(page)).toEqual(expected);
  }
  await search.fill(tag);
  await expect.poll(() => titles(page)).toHaveLength(4);
  await page.setViewportSize({ width: 1440, height: 900 });
  await page.screenshot({ path: 'test-results/library/discover-filled-1440x900.png' });
});

test('a like shows at once, rolls back with "Retry" when it fails, and Retry likes it', async ({ page }) => {
  const maker = await signedUpAccount('maker');
  const title = `Liked ${crypto.randomUUID().slice(0, 6)}`;
  const id = await publish(maker, title);
  await signIn(page, await signedUpAccount('fan'));
  await page.goto(appUrl('/discover'));
  await page.getByRole('searchbox', { name: 'Search sounds' }).fill(title);

  let refused = 0;
  await page.route('**/rest/v1/user_sound_likes*', async (route) => {
    if (route.request().method() !== 'POST' || refused > 0) return route.fallback();
    refused++;
    // Held a moment, so the at-once change can be seen before the failure rolls it back.
    await new Promise((resolve) => setTimeout(resolve, 400));
    await route.fulfill({ status: 503, contentType: 'application/json', body: '{"message":"Service unavailable"}' });
  });
  const like = card(page, title).getByRole('button', { name: `Like ${title}` });
  await like.click();
  await expect(card(page, title).getByTestId('like-count')).toHaveText('1');
  const notice = page.locator('[data-sonner-toast]', { hasText: `Couldn't like "${title}"` });
  await expect(notice).toBeVisible();
  await expect(card(page, title).getByTestId('like-count')).toHaveText('0');
  await expect(card(page, title).getByRole('button', { name: `Like ${title}` })).toHaveAttribute(
    'aria-pressed',
    'false',
  );

  await notice.getByRole('button', { name: 'Retry' }).click();
  await expect(card(page, title).getByRole('button', { name: `Unlike ${title}` })).toHaveAttribute(
    'aria-pressed',
    'true',
  );
  await expect(card(page, title).getByTestId('like-count')).toHaveText('1');
  await expect
    .poll(async () => (await serviceSelect('sounds', `id=eq.${id}&select=like_count`))[0])
    .toEqual({ like_count: 1 });
});

test('uploads: refused files say why, a failed row leaves no file behind, and a good upload takes its title from the name', async ({
  page,
}) => {
  const account = await signedUpAccount('uploader');
  await signIn(page, account);
  await page.setViewportSize({ width: 1440, height: 900 });
  await page.goto(appUrl('/sounds'));
  await expect(page.getByRole('heading', { name: 'Your library is empty' })).toBeVisible();
  await page.screenshot({ path: 'test-results/library/my-sounds-empty-1440x900.png' });

  await page.getByRole('button', { name: 'Upload', exact: true }).click();
  const dialog = page.getByRole('dialog', { name: 'Upload sound' });
  const file = dialog.getByLabel('Audio file');
  await file.setInputFiles({ name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('not audio') });
  await expect(dialog.getByRole('alert')).toHaveText('Invalid file type. Please upload an audio file.');
  const huge = join(await mkdtemp(join(tmpdir(), 'quorvale-upload-')), 'huge.wav');
  await writeFile(huge, '');
  await truncate(huge, 50 * 1024 * 1024 + 1);
  await file.setInputFiles(huge);
  await expect(dialog.getByRole('alert')).toHaveText('File too large. Maximum size is 50MB.');

  const wav = { name: 'Night Drive Loop.wav', mimeType: 'audio/wav', buffer: wavBytes(TWO_SECONDS) };
  await file.setInputFiles(wav);
  await expect(dialog.getByLabel('Title *')).toHaveValue('Night Drive Loop');

  // The row is refused after the file was stored: the file must be removed again.
  await page.route('**/rest/v1/sounds*', (route) =>
    route.request().method() === 'POST'
      ? route.fulfill({ status: 500, contentType: 'application/json', body: '{"message":"database is down"}' })
      : route.fallback(),
  );
  await dialog.getByRole('button', { name: 'Upload', exact: true }).click();
  await expect(page.locator('[data-sonner-toast]', { hasText: "Couldn't upload sound" })).toContainText(
    'database is down',
  );
  expect(await serviceSelect('sounds', `created_by=eq.${account.id}`)).toEqual([]);
  await expect.poll(() => listObjects('audio', account.id)).toEqual([]);
  await page.unroute('**/rest/v1/sounds*');

  // Storage itself refusing leaves nothing either.
  await page.route('**/storage/v1/object/audio/**', (route) =>
    route.fulfill({ status: 500, contentType: 'application/json', body: '{"message":"disk full"}' }),
  );
  await dialog.getByRole('button', { name: 'Upload', exact: true }).click();
  await expect(page.locator('[data-sonner-toast]', { hasText: 'disk full' })).toBeVisible();
  expect(await serviceSelect('sounds', `created_by=eq.${account.id}`)).toEqual([]);
  await page.unroute('**/storage/v1/object/audio/**');

  await dialog.getByLabel('Title *').fill('Line\u0001break');
  await expect(dialog.getByRole('button', { name: 'Upload', exact: true })).toBeDisabled();
  await dialog.getByLabel('Title *').fill('');
  await dialog.getByLabel('BPM').fill('abc');
  await dialog.getByRole('button', { name: 'Upload', exact: true }).click();
  await expect(
    page.locator('[data-sonner-toast]', { hasText: 'Uploaded — private, only you can see it' }),
  ).toBeVisible();
  const rows = (await serviceSelect(
    'sounds',
    `created_by=eq.${account.id}&select=title,bpm,duration,is_public`,
  )) as Record<string, unknown>[];
  expect(rows).toEqual([{ title: 'Night Drive Loop', bpm: null, duration: 2, is_public: false }]);
  expect(await listObjects('audio', account.id)).toHaveLength(1);
  await expect(
    page.getByRole('list', { name: 'My sounds' }).getByRole('listitem', { name: 'Night Drive Loop' }),
  ).toBeVisible();
  await page.screenshot({ path: 'test-results/library/my-sounds-filled-1440x900.png' });

  // Deleting asks first and removes the stored file with the row.
  await page.getByRole('button', { name: 'More for Night Drive Loop' }).click();
  await page.getByRole('menuitem', { name: 'Delete' }).click();
  await page.getByRole('dialog', { name: 'Delete sound' }).getByRole('button', { name: 'Delete' }).click();
  await expect(page.locator('[data-sonner-toast]', { hasText: 'Sound deleted' })).toBeVisible();
  await expect.poll(() => listObjects('audio', account.id)).toEqual([]);
  expect(await serviceSelect('sounds', `created_by=eq.${account.id}`)).toEqual([]);
});

test('the queue: remove, move and next; a load error is re-signed and retried exactly once', async ({ page }) => {
  const maker = await signedUpAccount('maker');
  const tag = crypto.randomUUID().slice(0, 6);
  for (const n of [1, 2, 3, 4]) await publish(maker, `${tag} Track ${n}`);
  await signIn(page, await signedUpAccount('queue'));
  await page.goto(appUrl('/discover'));
  await page.getByRole('searchbox', { name: 'Search sounds' }).fill(tag);
  await page.getByRole('combobox', { name: 'Sort by' }).click();
  await page.getByRole('option', { name: 'Title A–Z' }).click();
  await expect.poll(() => titles(page)).toEqual([1, 2, 3, 4].map((n) => `${tag} Track ${n}`));

  // The first load of the first track fails as an expired signature would; the player signs again.
  const signings: string[] = [];
  page.on('request', (request) => {
    if (request.url().includes('/functions/v1/audio-url')) signings.push(request.postData() ?? '');
  });
  let mediaLoads = 0;
  await page.route('**/storage/v1/object/sign/audio/**', (route) =>
    ++mediaLoads === 1 ? route.fulfill({ status: 400, body: 'expired' }) : route.fallback(),
  );
  await card(page, `${tag} Track 1`)
    .getByRole('button', { name: `Play ${tag} Track 1` })
    .click();
  const player = page.getByRole('region', { name: 'Player' });
  await expect(player.getByTestId('now-playing')).toHaveText(`${tag} Track 1`);
  await expect(player.getByRole('button', { name: 'Pause' })).toBeVisible();
  expect(signings).toHaveLength(1);

  await player.getByRole('button', { name: 'Up Next' }).click();
  const upNext = page.getByRole('region', { name: 'Up Next' });
  const queued = () =>
    upNext.getByRole('listitem').evaluateAll((items) => items.map((i) => i.getAttribute('aria-label')));
  await expect.poll(queued).toEqual([2, 3, 4].map((n) => `${tag} Track ${n}`));
  await upNext.getByRole('button', { name: `Remove ${tag} Track 2 from queue` }).click();
  await upNext.getByRole('button', { name: `Move ${tag} Track 4 up` }).click();
  await expect.poll(queued).toEqual([4, 3].map((n) => `${tag} Track ${n}`));
  await player.getByRole('button', { name: 'Next', exact: true }).click();
  await expect(player.getByTestId('now-playing')).toHaveText(`${tag} Track 4`);
  await expect.poll(queued).toEqual([`${tag} Track 3`]);
  await page.screenshot({ path: 'test-results/library/discover-playing-1440x900.png' });

  // An address that never loads is retried once, then the player gives up and says so.
  await page.unroute('**/storage/v1/object/sign/audio/**');
  let failedLoads = 0;
  await page.route('**/storage/v1/object/sign/audio/**', (route) => {
    failedLoads++;
    return route.fulfill({ status: 404, body: 'gone' });
  });
  const before = signings.length;
  await upNext.getByRole('button', { name: `Play now: ${tag} Track 3` }).click();
  await expect(page.locator('[data-sonner-toast]', { hasText: `Couldn't play "${tag} Track 3"` })).toBeVisible();
  expect(signings.length - before).toBe(1);
  expect(failedLoads).toBe(2);
});

test('"/s/:id" plays a published generation signed out; private, missing and forged ids are refused', async ({
  browser,
}) => {
  const maker = await signedUpAccount('generator');
  const url = await putObject('audio', `${maker.id}/gen.wav`, wavBytes(TWO_SECONDS));
  const generation = (extra: Record<string, unknown>) =>
    restAs(maker, '/rest/v1/ai_generations', {
      method: 'POST',
      body: JSON.stringify({
        prompt: 'warm analog pads over a slow beat',
        status: 'completed',
        result_url: url,
        model: 'elevenlabs-music',
        metadata: { title: 'Slow Pads', bpm: 84, key: 'A', genre: 'Ambient', duration: 2 },
        ...extra,
      }),
    }) as Promise<{ id: string }[]>;
  const [published] = await generation({ is_public: true });
  const [hidden] = await generation({ is_public: false });

  const page = await (await browser.newContext({ viewport: { width: 1440, height: 900 } })).newPage();
  await page.goto(appUrl(`/s/${published?.id}`));
  await expect(page.getByRole('heading', { name: 'Slow Pads' })).toBeVisible();
  await expect(page).toHaveTitle('Slow Pads — Quorvale');
  await expect(page.getByText('Ambient · 84 BPM · A')).toBeVisible();
  await page.getByRole('button', { name: 'Play', exact: true }).click();
  await expect(page.getByRole('region', { name: 'Player' }).getByRole('button', { name: 'Pause' })).toBeVisible();
  await page.screenshot({ path: 'test-results/library/shared-generation-1440x900.png' });

  for (const [id, reason] of [
    [hidden?.id, 'This track is private or no longer available.'],
    [crypto.randomUUID(), 'This track is private or no longer available.'],
    ["x');drop table sounds;--", 'This link is invalid.'],
  ]) {
    await page.goto(appUrl(`/s/${encodeURIComponent(id ?? '')}`));
    await expect(page.getByRole('heading', { name: 'Track unavailable' })).toBeVisible();
    await expect(page.getByText(reason ?? '')).toBeVisible();
  }
  await expect(page.getByRole('link', { name: 'Explore Quorvale' })).toHaveAttribute('href', '/discover');
});
