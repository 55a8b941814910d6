import { useCallback, useSyncExternalStore } from 'react';

/** Theme and high contrast: stored in local storage, applied to the root element, shared by tabs. */

export type Theme = 'light' | 'dark' | 'system';

export const THEME_KEY = 'theme';
export const HIGH_CONTRAST_KEY = 'high-contrast';
export const THEME_EVENT = 'quorvale:theme-change';

function stored(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function readTheme(): Theme {
  const value = stored(THEME_KEY);
  return value === 'light' || value === 'dark' || value === 'system' ? value : 'dark';
}

export function readHighContrast(): boolean {
  return stored(HIGH_CONTRAST_KEY) === 'true';
}

const darkQuery = () => window.matchMedia?.('(prefers-color-scheme: dark)');

export function resolveTheme(theme: Theme, systemDark: boolean): 'light' | 'dark' {
  return theme === 'system' ? (systemDark ? 'dark' : 'light') : theme;
}

export function applyTheme(): void {
  const root = document.documentElement;
  const resolved = resolveTheme(readTheme(), darkQuery()?.matches ?? true);
  root.classList.remove(resolved === 'dark' ? 'light' : 'dark');
  root.classList.add(resolved);
  root.style.colorScheme = resolved;
  root.setAttribute('data-high-contrast', String(readHighContrast()));
}

function store(key: string, value: string): void {
  try {
    localStorage.setItem(key, value);
  } catch (error) {
    console.warn(`Could not store ${key}:`, error);
  }
}

export function setTheme(theme: Theme): void {
  store(THEME_KEY, theme);
  applyTheme();
  window.dispatchEvent(new CustomEvent(THEME_EVENT, { detail: theme }));
}

export function setHighContrast(on: boolean): void {
  store(HIGH_CONTRAST_KEY, String(on));
  applyTheme();
  window.dispatchEvent(new CustomEvent(THEME_EVENT, { detail: readTheme() }));
}

/** Keeps the root element in step with this tab's changes, other tabs and the system preference. */
export function watchTheme(): () => void {
  applyTheme();
  const onStorage = (event: StorageEvent) => {
    if (event.key === THEME_KEY || event.key === HIGH_CONTRAST_KEY || event.key === null) {
      applyTheme();
      window.dispatchEvent(new CustomEvent(THEME_EVENT, { detail: readTheme() }));
    }
  };
  const query = darkQuery();
  const onSystem = () => applyTheme();
  window.addEventListener('storage', onStorage);
  query?.addEventListener('change', onSystem);
  return () => {
    window.removeEventListener('storage', onStorage);
    query?.removeEventListener('change', onSystem);
  };
}

function subscribe(listener: () => void): () => void {
  const query = darkQuery();
  window.addEventListener(THEME_EVENT, listener);
  query?.addEventListener('change', listener);
  return () => {
    window.removeEventListener(THEME_EVENT, listener);
    query?.removeEventListener('change', listener);
  };
}

export function useTheme() {
  const theme = useSyncExternalStore(subscribe, readTheme, () => 'dark' as Theme);
  const highContrast = useSyncExternalStore(subscribe, readHighContrast, () => false);
  const resolved = useSyncExternalStore(
    subscribe,
    () => resolveTheme(theme, darkQuery()?.matches ?? true),
    () => 'dark' as const,
  );
  return {
    theme,
    resolved,
    highContrast,
    setTheme: useCallback((next: Theme) => setTheme(next), []),
    setHighContrast: useCallback((on: boolean) => setHighContrast(on), []),
  };
}
