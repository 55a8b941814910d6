import { expect, test, type Page, type Request } from '@playwright/test';
import { startLocalBackend, type LocalBackend } from '../support/localBackend';
import { appUrl } from './app';
import {
  createAccount,
  freshEmail,
  logInThroughPage,
  mailbox,
  mailedLink,
  PASSWORD,
  runBackend,
  signInThroughPage,
} from './accounts';

// Screenshots taken here are artefacts for people to look at, written to web/test-results/ (git-ignored);
// none is compared against a stored image.

const tokenRequests = (page: Page) => {
  const seen: Request[] = [];
  page.on('request', (request) => {
    if (request.url().includes('/auth/v1/token')) seen.push(request);
  });
  return seen;
};

/** Fills in and sends the sign-up form from the sign-in page. */
async function signUpThroughPage(page: Page, email: string): Promise<void> {
  await page.getByRole('button', { name: 'Sign up for free' }).click();
  await page.getByLabel('Email').fill(email);
  await page.getByLabel('Password', { exact: true }).fill(PASSWORD);
  await page.getByLabel('Confirm password').fill(PASSWORD);
  await page.getByRole('button', { name: 'Create account' }).click();
}

test('sign up lands signed in; signed out, a protected address returns after log-in with its query and fragment', async ({
  page,
}) => {
  const email = freshEmail('signup');
  await page.goto(appUrl('/auth'));
  await expect(page.getByRole('heading', { name: 'Log in to Quorvale' })).toBeVisible();
  await page.getByRole('button', { name: 'Sign up for free' }).click();
  await expect(page.getByRole('heading', { name: 'Create your account' })).toBeVisible();
  await page.getByLabel('Email').fill(email);
  await page.getByLabel('Password', { exact: true }).fill(PASSWORD);
  await page.getByLabel('Confirm password').fill('different');
  await page.getByRole('button', { name: 'Create account' }).click();
  await expect(page.getByText('Passwords do not match')).toBeVisible();
  await page.getByLabel('Confirm password').fill(PASSWORD);
  await page.screenshot({ path: 'test-results/auth-sign-up.png' });
  await page.getByRole('button', { name: 'Create account' }).click();

  await expect(page).toHaveURL(appUrl('/dashboard'));
  await expect(page.getByRole('heading', { name: 'Dashboard' })).toBeVisible();
  // A sign-up that returned a session at once is welcomed by mail, addressed by the mail's local part.
  await expect.poll(async () => (await mailbox(email)).map((mail) => mail.subject)).toContain('Welcome to Quorvale');
  expect((await mailbox(email))[0]?.text).toContain(`Hi ${email.split('@')[0]},`);
  await page.screenshot({ path: 'test-results/dashboard-signed-in.png' });

  await page.getByRole('button', { name: 'Sign out' }).click();
  await expect(page).toHaveURL(appUrl('/auth'));
  await page.goto(appUrl('/studio?project=42#mix'));
  await expect(page).toHaveURL(appUrl('/auth'));
  await logInThroughPage(page, email);
  await expect(page).toHaveURL(appUrl('/studio?project=42#mix'));
  // The redirect replaced its history entry: going back does not return to the sign-in page.
  await page.goBack();
  await expect(page).not.toHaveURL(appUrl('/auth'));
});

test('an existing address on sign-up switches to log-in with the explanation', async ({ page }) => {
  const email = freshEmail('taken');
  await createAccount(email);
  await page.goto(appUrl('/auth'));
  await signUpThroughPage(page, email);
  await expect(page.getByText('An account with this email already exists. Please sign in instead.')).toBeVisible();
  await expect(page.getByRole('heading', { name: 'Log in to Quorvale' })).toBeVisible();
});

test('the sixth failed log-in within a minute is refused without a request', async ({ page }) => {
  const email = freshEmail('limit');
  await createAccount(email);
  const requests = tokenRequests(page);
  await page.goto(appUrl('/auth'));
  for (let attempt = 1; attempt <= 5; attempt++) {
    await logInThroughPage(page, email, 'wrong password');
    await expect(
      page.getByText('Invalid email or password. Please check your credentials and try again.'),
    ).toBeVisible();
    expect(requests).toHaveLength(attempt);
    await page.getByLabel('Password', { exact: true }).fill('');
  }
  await logInThroughPage(page, email, PASSWORD);
  await expect(page.getByText('Too many sign-in attempts. Please wait a minute before trying again.')).toBeVisible();
  await page.screenshot({ path: 'test-results/auth-rate-limited.png' });
  expect(requests).toHaveLength(5);
  await expect(page).toHaveURL(appUrl('/auth'));
});

test('a stored redirect to "//elsewhere" is ignored in favour of the dashboard', async ({ page }) => {
  const email = freshEmail('redirect');
  await createAccount(email);
  await page.goto(appUrl('/auth'));
  await page.evaluate(() => sessionStorage.setItem('auth:redirectTo', '//elsewhere'));
  await logInThroughPage(page, email);
  await expect(page).toHaveURL(appUrl('/dashboard'));
  expect(await page.evaluate(() => sessionStorage.getItem('auth:redirectTo'))).toBeNull();
});

test.describe('the sign-in page reads what the address says', () => {
  for (const [address, text] of [
    ['/auth?error=userinfo_failed', 'Failed to retrieve your profile. Please try again.'],
    ['/auth?error=oops', 'Authentication error: oops'],
  ] as const) {
    test(address, async ({ page }) => {
      await page.goto(appUrl(address));
      await expect(page.getByRole('alert')).toHaveText(text);
    });
  }

  test('provider sign-in is explained as unavailable here', async ({ page }) => {
    await page.goto(appUrl('/auth'));
    for (const name of ['Google', 'Apple', 'Microsoft'])
      await expect(page.getByRole('button', { name })).toBeDisabled();
    await expect(page.getByText('Google, Apple and Microsoft sign-in work only on')).toBeVisible();
  });

  test('a reset link with an error in its fragment', async ({ page }) => {
    await page.goto(appUrl('/reset-password#error_description=Email+link+is+invalid'));
    await expect(page.getByRole('heading', { name: 'Invalid Reset Link' })).toBeVisible();
    await expect(
      page.getByText('Email link is invalid. Request a new reset link and open it directly from your inbox.'),
    ).toBeVisible();
  });
});

test('a mailed reset link sets a new password that then logs in', async ({ page }) => {
  const email = freshEmail('reset');
  await createAccount(email);
  await page.goto(appUrl('/auth'));
  await page.getByRole('button', { name: 'Forgot password?' }).click();
  await expect(page.getByRole('heading', { name: 'Reset your password' })).toBeVisible();
  await page.getByLabel('Email').fill(email);
  await page.getByRole('button', { name: 'Send Reset Link' }).click();
  await expect(
    page.getByText('Password reset email sent! Check your inbox for a link to reset your password.'),
  ).toBeVisible();

  const link = await mailedLink(email, 'Reset your Quorvale password');
  expect(new URL(link).pathname).toBe('/reset-password');
  await page.goto(link);
  await expect(page.getByRole('heading', { name: 'Set New Password' })).toBeVisible();
  await expect(page).toHaveURL(appUrl('/reset-password'));
  await page.getByPlaceholder('Enter new password').fill('new secret 1');
  await page.getByPlaceholder('Confirm new password').fill('new secret 2');
  await page.getByRole('button', { name: 'Update Password' }).click();
  await expect(page.getByText('Passwords do not match.')).toBeVisible();
  await page.getByPlaceholder('Confirm new password').fill('new secret 1');
  await page.screenshot({ path: 'test-results/reset-password.png' });
  await page.getByRole('button', { name: 'Update Password' }).click();
  await expect(page.getByText('Password updated successfully! Redirecting...')).toBeVisible();
  await expect(page).toHaveURL(appUrl('/dashboard'));

  // The link works once.
  await page.goto(link);
  await expect(page.getByRole('heading', { name: 'Invalid Reset Link' })).toBeVisible();

  await page.goto(appUrl('/dashboard'));
  await page.getByRole('button', { name: 'Sign out' }).click();
  await expect(page).toHaveURL(appUrl('/auth'));
  await logInThroughPage(page, email, 'new secret 1');
  await expect(page).toHaveURL(appUrl('/dashboard'));
});

test.describe('e-mail confirmation', () => {
  let confirming: LocalBackend;
  test.beforeAll(async () => {
    confirming = await startLocalBackend({ confirmEmails: true });
  });
  test.afterAll(async () => {
    await confirming?.stop();
  });

  /** The built page talks to the run's backend; here its requests go to one that asks for confirmation. */
  async function useConfirmingBackend(page: Page) {
    const run = runBackend();
    await page.route(`${run.url}/**`, async (route) => {
      const headers = { ...route.request().headers() };
      // The build carries the run backend's public key; this backend has its own.
      if (headers.apikey === run.anonKey) headers.apikey = confirming.anonKey;
      if (headers.authorization === `Bearer ${run.anonKey}`) headers.authorization = `Bearer ${confirming.anonKey}`;
      await route.continue({ url: route.request().url().replace(run.url, confirming.url), headers });
    });
  }

  test('sign-up waits for the mailed link, which confirms and opens the dashboard', async ({ page }) => {
    await useConfirmingBackend(page);
    const email = freshEmail('confirm');
    await page.goto(appUrl('/auth'));
    await signUpThroughPage(page, email);
    await expect(
      page.getByText('Account created successfully! Please check your email for a confirmation link.'),
    ).toBeVisible();

    await page.getByRole('button', { name: 'Log in', exact: true }).click();
    await logInThroughPage(page, email);
    await expect(
      page.getByText('Please check your email and click the confirmation link before signing in.'),
    ).toBeVisible();

    const link = await mailedLink(email, 'Confirm your Quorvale account', { ...runBackend(), ...confirming });
    expect(new URL(link).searchParams.get('redirect_to')).toBe(appUrl('/auth/confirm'));
    await page.goto(link);
    await expect(page.getByRole('heading', { name: 'Email Confirmed!' })).toBeVisible();
    await expect(page.getByText('Email confirmed! Welcome to Quorvale.')).toBeVisible();
    // Tokens do not stay in the address.
    expect(page.url()).toBe(appUrl('/auth/confirm'));
    await page.screenshot({ path: 'test-results/email-confirmed.png' });
    await expect(page).toHaveURL(appUrl('/dashboard'));
    await expect(page.getByRole('heading', { name: 'Dashboard' })).toBeVisible();

    // The link was used up: opening it again fails, even though this tab is signed in.
    await page.goto(link);
    await expect(page.getByRole('heading', { name: 'Confirmation Failed' })).toBeVisible();
  });

  // Only a confirmation in the link confirms: an expired link opened in a signed-in browser must not
  // say the address was confirmed because some session exists.
  test('an existing session does not make a link without a confirmation succeed', async ({ page }) => {
    const email = freshEmail('session');
    await createAccount(email);
    await signInThroughPage(page, email);

    await page.goto(appUrl('/auth/confirm'));
    await expect(page.getByRole('heading', { name: 'Confirmation Failed' })).toBeVisible();
    await expect(page.getByRole('link', { name: 'Go to Sign In' })).toBeVisible();
    await page.screenshot({ path: 'test-results/confirmation-failed.png' });
  });
});
