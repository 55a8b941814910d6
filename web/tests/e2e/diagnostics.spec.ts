import { expect, test, type Page } from '@playwright/test';
import { appUrl } from './app';
import { restAs, serviceSelect, signedUpAccount, signInThroughPage } from './accounts';

// Screenshots taken here are artefacts for people to look at, written to web/test-results/ (git-ignored);
// none is compared against a stored image.

// Headless Chromium calls itself HeadlessChrome, which page-code recovery treats as a crawler and
// never reloads for; these tests speak as an ordinary desktop browser.
test.use({
  userAgent: 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/140.0.0.0 Safari/537.36',
});

function countDocuments(page: Page): { loads: number } {
  const count = { loads: 0 };
  page.on('request', (request) => {
    if (request.resourceType() === 'document') count.loads++;
  });
  return count;
}

test('page code that fails to load reloads the page once, then shows the error panel', async ({ page }) => {
  let chunkRequests = 0;
  await page.route(/\/assets\/AuthPage-[^/]+\.js$/, (route) => {
    chunkRequests++;
    return route.abort('failed');
  });
  const documents = countDocuments(page);
  await page.goto(appUrl('/auth'));
  const panel = page.getByRole('alert');
  await expect(panel.getByRole('heading', { name: 'Something went wrong' })).toBeVisible({ timeout: 10_000 });
  expect(documents.loads).toBe(2);
  expect(chunkRequests).toBeGreaterThanOrEqual(2);
  expect(await page.evaluate(() => sessionStorage.getItem('chunk-recovery:AuthPage'))).toMatch(/^\d+$/);
  await panel.getByText('Error details').click();
  await expect(panel).toContainText(/dynamically imported module/i);
  await expect(page.getByText('A new version of Quorvale is available')).toBeVisible();
  await page.screenshot({ path: 'test-results/diagnostics-error-panel.png' });
});

test('a lost live-update connection shows "Reconnecting…" after two looks, the offline banner after thirty', async ({
  page,
}) => {
  const owner = await signedUpAccount('live');
  const rows = (await restAs(owner, '/rest/v1/projects', {
    method: 'POST',
    body: JSON.stringify({ user_id: owner.id, name: 'Offline Session', tracks: [] }),
  })) as { id: string }[];
  // Every live-update socket is refused, as when the backend's realtime service is unreachable.
  await page.routeWebSocket(/\/realtime\/v1\/websocket/, (socket) => socket.close());
  await page.clock.install();
  await signInThroughPage(page, owner.email);
  await page.goto(appUrl(`/studio?project=${rows[0]?.id}`));
  await expect(page.getByRole('heading', { name: 'Offline Session' })).toBeVisible();

  await page.clock.runFor(2_000);
  const reconnecting = page.getByRole('status').filter({ hasText: 'Reconnecting…' });
  await expect(reconnecting).toBeVisible();
  await expect(reconnecting).toContainText(/retrying for \d+s/);
  await page.screenshot({ path: 'test-results/diagnostics-reconnecting.png' });

  await page.clock.runFor(30_000);
  const offline = page.getByRole('status').filter({ hasText: 'Live updates offline' });
  await expect(offline).toBeVisible();
  await expect(offline).toContainText('editing still works; collaborators and notifications are paused');
  await expect(reconnecting).toBeHidden();
  await page.screenshot({ path: 'test-results/diagnostics-offline.png' });
});

test('a refresh token in an error message arrives redacted at the backend', async ({ page }) => {
  const account = await signedUpAccount('report');
  await signInThroughPage(page, account.email);
  const refreshToken = await page.evaluate(() => {
    const session = JSON.parse(localStorage.getItem('quorvale-auth-session') ?? '{}') as { refresh_token?: string };
    const token = session.refresh_token ?? '';
    setTimeout(() => {
      throw new Error(`Token refresh failed for ${token}`);
    });
    return token;
  });
  expect(refreshToken.length).toBeGreaterThan(20);
  // The settings page lists the error as this page recorded it: redacted.
  await page.getByRole('link', { name: 'Settings' }).click();
  const panel = page.getByRole('region', { name: 'Privacy and diagnostics' });
  await expect(panel).toContainText('Error: Token refresh failed for <redacted>');
  await expect(panel.getByRole('switch', { name: 'Share usage analytics' })).toBeChecked();
  await page.getByRole('button', { name: 'Dismiss guide' }).click();
  await panel.screenshot({ path: 'test-results/diagnostics-settings.png' });
  // Leaving the page sends what is queued at once, as a beacon (which carries no session).
  await page.goto('about:blank');
  let messages: string[] = [];
  await expect
    .poll(async () => {
      const rows = (await serviceSelect(
        'client_reports',
        'select=record&kind=eq.error&order=received_at.desc&limit=50',
      )) as { record: { message: string } }[];
      messages = rows.map((row) => row.record.message).filter((message) => message.includes('Token refresh failed'));
      return messages;
    })
    .toEqual(['Error: Token refresh failed for <redacted>']);
  expect(messages.join()).not.toContain(refreshToken);
});

test.describe('a new visitor', () => {
  test.use({ storageState: { cookies: [], origins: [] } });

  test('is asked about cookies; declining sends errors but no usage events', async ({ page }) => {
    await page.goto(appUrl('/'));
    const banner = page.getByRole('region', { name: 'We use cookies' });
    await expect(banner).toBeVisible();
    await expect(banner.getByRole('link', { name: 'Privacy Policy' })).toHaveAttribute('href', '/privacy');
    await page.screenshot({ path: 'test-results/diagnostics-consent.png' });
    await banner.getByRole('button', { name: 'Decline' }).click();
    await expect(banner).toBeHidden();
    expect(await page.evaluate(() => localStorage.getItem('quorvale-cookie-consent'))).toBe('declined');
    await page.evaluate(() => {
      setTimeout(() => {
        throw new Error('declined visitors still report errors');
      });
    });
    await page.goto(appUrl('/about'));
    await page.goto('about:blank');
    let sessionId: string | undefined;
    await expect
      .poll(async () => {
        const rows = (await serviceSelect(
          'client_reports',
          'select=session_id,record&kind=eq.error&order=received_at.desc&limit=50',
        )) as { session_id: string; record: { message: string } }[];
        sessionId = rows.find((row) => row.record.message.includes('declined visitors'))?.session_id;
        return sessionId;
      })
      .toBeDefined();
    // The visits of "/" and "/about" made no usage record in that tab's session.
    expect(await serviceSelect('client_reports', `select=kind&kind=eq.usage&session_id=eq.${sessionId}`)).toEqual([]);
  });
});
