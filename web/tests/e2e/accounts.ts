import { expect, type Page } from '@playwright/test';
import { appUrl } from './app';

/** Accounts and mail on the run's local backend, for end-to-end tests. */

export interface BackendAccess {
  url: string;
  anonKey: string;
  serviceKey: string;
}

export function runBackend(): BackendAccess {
  const {
    QUORVALE_E2E_BACKEND_URL: url,
    QUORVALE_E2E_ANON_KEY: anonKey,
    QUORVALE_E2E_SERVICE_KEY: serviceKey,
  } = process.env;
  if (!url || !anonKey || !serviceKey) throw new Error('the end-to-end global setup did not run');
  return { url, anonKey, serviceKey };
}

export const PASSWORD = 'correct horse battery';

export function freshEmail(prefix: string): string {
  return `${prefix}-${crypto.randomUUID().slice(0, 8)}@example.test`;
}

/** Creates a confirmed account directly (the run's backend confirms at once); returns its id. */
export async function createAccount(email: string, password = PASSWORD, backend = runBackend()): Promise<string> {
  const response = await fetch(`${backend.url}/auth/v1/signup`, {
    method: 'POST',
    headers: { apikey: backend.anonKey, 'Content-Type': 'application/json' },
    body: JSON.stringify({ email, password }),
  });
  const body = (await response.json()) as { user?: { id: string }; id?: string };
  const id = body.user?.id ?? body.id;
  if (!response.ok || !id) throw new Error(`sign-up failed: ${JSON.stringify(body)}`);
  return id;
}

export interface Mail {
  subject: string;
  text: string;
  links: string[];
}

export async function mailbox(to: string, backend = runBackend()): Promise<Mail[]> {
  const response = await fetch(`${backend.url}/mailbox/v1/messages?to=${encodeURIComponent(to)}`, {
    headers: { apikey: backend.serviceKey, Authorization: `Bearer ${backend.serviceKey}` },
  });
  if (!response.ok) throw new Error(`mailbox: ${response.status}`);
  const body = (await response.json()) as Mail[] | { messages: Mail[] };
  return Array.isArray(body) ? body : body.messages;
}

/** Waits for a mail with this subject and returns its first link. */
export async function mailedLink(to: string, subject: string, backend = runBackend()): Promise<string> {
  let link: string | undefined;
  await expect
    .poll(async () => {
      link = (await mailbox(to, backend)).find((mail) => mail.subject === subject)?.links[0];
      return link;
    })
    .toBeTruthy();
  return link as string;
}

/** Reads a table with the service key (row-level policies bypassed), for checking what was stored. */
export async function serviceSelect(table: string, query: string, backend = runBackend()): Promise<unknown[]> {
  const response = await fetch(`${backend.url}/rest/v1/${table}?${query}`, {
    headers: { apikey: backend.serviceKey, Authorization: `Bearer ${backend.serviceKey}` },
  });
  if (!response.ok) throw new Error(`${table}: ${response.status} ${await response.text()}`);
  return (await response.json()) as unknown[];
}

export async function logInThroughPage(page: Page, email: string, password = PASSWORD): Promise<void> {
  await page.getByLabel('Email').fill(email);
  await page.getByLabel('Password', { exact: true }).fill(password);
  await page.getByRole('button', { name: 'Log in', exact: true }).click();
}

/** Signs in through the sign-in page and waits for the dashboard it leads to. */
export async function signInThroughPage(page: Page, email: string, password = PASSWORD): Promise<void> {
  await page.goto(appUrl('/auth'));
  await logInThroughPage(page, email, password);
  await expect(page).toHaveURL(appUrl('/dashboard'));
}

/** A new confirmed account with a session, for acting as that person on the backend. */
export interface Account {
  id: string;
  email: string;
  token: string;
}

export async function signedUpAccount(prefix: string, backend = runBackend()): Promise<Account> {
  const email = freshEmail(prefix);
  const id = await createAccount(email, PASSWORD, backend);
  const response = await fetch(`${backend.url}/auth/v1/token?grant_type=password`, {
    method: 'POST',
    headers: { apikey: backend.anonKey, 'Content-Type': 'application/json' },
    body: JSON.stringify({ email, password: PASSWORD }),
  });
  const session = (await response.json()) as { access_token?: string };
  if (!response.ok || !session.access_token) throw new Error(`sign-in failed: ${JSON.stringify(session)}`);
  return { id, email, token: session.access_token };
}

/** Calls the backend's REST interface as `who`, under the row-level policies; returns its JSON answer. */
export async function restAs(
  who: Account,
  path: string,
  init: RequestInit = {},
  backend = runBackend(),
): Promise<unknown> {
  const response = await fetch(`${backend.url}${path}`, {
    ...init,
    headers: {
      apikey: backend.anonKey,
      Authorization: `Bearer ${who.token}`,
      'Content-Type': 'application/json',
      Prefer: 'return=representation',
    },
  });
  if (!response.ok) throw new Error(`${path}: ${response.status} ${await response.text()}`);
  return response.json();
}
