import { afterEach, beforeAll, describe, expect, inject, it, vi } from 'vitest';
import { page } from 'vitest/browser';
import { backendClient, configureBackend } from '../../services/backend';
import { KeyboardShortcutsProvider, useKeyboardShortcuts } from '../../services/shortcuts/KeyboardShortcutsProvider';
import { localStorageKey } from '../../services/shortcuts/stored';
import { cleanup, render } from './render';

/** The list a user starts from and keeps, in Chromium against the real local backend. */
const PASSWORD = 'correct horse battery';
let userId: string;

async function signIn(): Promise<void> {
  const backend = inject('backend');
  configureBackend({ url: backend.url, publicKey: backend.anonKey });
  const email = `keys-${crypto.randomUUID().slice(0, 8)}@example.test`;
  const { data, error } = await backendClient().auth.signUp({ email, password: PASSWORD });
  if (error || !data.user) throw error ?? new Error('no user');
  await backendClient().auth.signInWithPassword({ email, password: PASSWORD });
  userId = data.user.id;
}

beforeAll(signIn);

afterEach(() => {
  cleanup();
  localStorage.clear();
});

function DiscoverKeys() {
  const { shortcuts, updateShortcut } = useKeyboardShortcuts();
  const keys = shortcuts.find((shortcut) => shortcut.id === 'nav.discover')?.keys.join(' then ');
  return (
    <>
      <p>Discover: {keys}</p>
      <button onClick={() => updateShortcut('nav.discover', ['ctrl+shift+y'])}>Reassign</button>
    </>
  );
}

const showKeys = (user: string | undefined) =>
  render(
    <KeyboardShortcutsProvider userId={user}>
      <DiscoverKeys />
    </KeyboardShortcutsProvider>,
  );

const storedEntry = (keys: string[]) => [{ id: 'nav.discover', keys, enabled: true }];

async function storedKeys(): Promise<unknown> {
  const { data } = await backendClient()
    .from('keyboard_shortcuts')
    .select('shortcuts')
    .eq('user_id', userId)
    .maybeSingle()
    .throwOnError();
  const list = (data as { shortcuts: { id: string; keys: string[] }[] } | null)?.shortcuts ?? [];
  return list.find((entry) => entry.id === 'nav.discover')?.keys;
}

describe('stored shortcuts', () => {
  it('start from the user’s row over their local copy, and a change reaches the row', async () => {
    await backendClient()
      .from('keyboard_shortcuts')
      .upsert({ user_id: userId, shortcuts: storedEntry(['ctrl+alt+d']) }, { onConflict: 'user_id' })
      .throwOnError();
    localStorage.setItem(localStorageKey(userId), JSON.stringify(storedEntry(['ctrl+alt+l'])));
    showKeys(userId);
    await expect.element(page.getByText('Discover: ctrl+alt+d')).toBeVisible();

    await page.getByRole('button', { name: 'Reassign' }).click();
    await expect.element(page.getByText('Discover: ctrl+shift+y')).toBeVisible();
    await expect.poll(storedKeys).toEqual(['ctrl+shift+y']);
    expect(JSON.parse(localStorage.getItem(localStorageKey(userId)) ?? '[]')).toContainEqual({
      id: 'nav.discover',
      keys: ['ctrl+shift+y'],
      enabled: true,
    });

    // Opened again, it starts from the saved row.
    showKeys(userId);
    await expect.element(page.getByText('Discover: ctrl+shift+y')).toBeVisible();
  });

  it('fall back to the local copy when the row cannot be read, else to the defaults; signed out, the defaults', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    // Nothing listens on the discard port: every read fails at once.
    configureBackend({ url: 'http://127.0.0.1:9', publicKey: inject('backend').anonKey });
    try {
      localStorage.setItem(localStorageKey(userId), JSON.stringify(storedEntry(['ctrl+alt+l'])));
      showKeys(userId);
      await expect.element(page.getByText('Discover: ctrl+alt+l')).toBeVisible();
      expect(error).toHaveBeenCalledWith('Error loading shortcuts from database:', expect.anything());

      localStorage.clear();
      showKeys(userId);
      await expect.element(page.getByText('Discover: g then d')).toBeVisible();
    } finally {
      error.mockRestore();
      await signIn();
    }
    showKeys(undefined);
    await expect.element(page.getByText('Discover: g then d')).toBeVisible();
  });
});
