import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { expect, test } from '@playwright/test';
import { appUrl } from './app';

/** Stands in for the desktop app's loopback endpoint and records what reaches it. */
async function loopbackEndpoint() {
  const received: { method: string; url: string; body: string }[] = [];
  const server: Server = createServer((request, response) => {
    let body = '';
    request.on('data', (chunk) => (body += chunk));
    request.on('end', () => {
      received.push({ method: request.method ?? '', url: request.url ?? '', body });
      response.writeHead(200, { 'Content-Type': 'text/html' });
      response.end('<p>Signed in</p>');
    });
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    port: (server.address() as AddressInfo).port,
    received,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

test('hands the session to the desktop app without leaving tokens in the history', async ({ page }) => {
  const endpoint = await loopbackEndpoint();
  try {
    await page.goto(
      appUrl(`/auth/desktop?port=${endpoint.port}&state=st-1#access_token=AT.secret&refresh_token=RT-secret`),
    );
    await expect(page.getByText('Signed in')).toBeVisible();

    const calls = endpoint.received.filter((call) => call.url.startsWith('/callback'));
    expect(calls).toHaveLength(1);
    const [request] = calls;
    expect(request?.method).toBe('POST');
    expect(request?.url).toBe('/callback');
    expect(Object.fromEntries(new URLSearchParams(request?.body))).toEqual({
      access_token: 'AT.secret',
      refresh_token: 'RT-secret',
      state: 'st-1',
    });

    // Every address the tab has held since: none carries a token.
    expect(page.url()).not.toContain('secret');
    await page.goBack();
    await expect(page.getByText('Sign-in could not be completed')).toBeVisible();
    expect(page.url()).toBe(appUrl('/auth/desktop'));
  } finally {
    await endpoint.close();
  }
});

test.describe('the hand-off page refuses what it cannot hand over', () => {
  for (const [address, title] of [
    ['/auth/desktop#access_token=x', 'Sign-in could not be completed'],
    ['/auth/desktop?port=4242&state=s', 'The sign-in did not return a session.'],
  ] as const) {
    test(address, async ({ page }) => {
      await page.goto(appUrl(address));
      await expect(page.getByRole('heading', { name: title })).toBeVisible();
    });
  }
});
